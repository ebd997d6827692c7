// SPDX-License-Identifier: MIT
#pragma once

class QLabel;

namespace telvox {

// Narrows a label's font (horizontal stretch) until its text fits the label's
// fixed width, so a window laid out for a narrower font loses no text.
void FitLabelText(QLabel* label);

} // namespace telvox
