// SPDX-License-Identifier: MIT
#pragma once

class QMenu;
class QWidget;

namespace telvox {

class TFormRubrica;

// The phone book window's tool bar (its buttons placed on panel) and its
// menus: the menu bar and the pop-up menu, which is returned. Each button and
// item runs one of the window's commands.
void BuildRubricaToolBar(TFormRubrica& form, QWidget* panel);
QMenu* BuildRubricaMenus(TFormRubrica& form);

} // namespace telvox
