// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace telvox::test {

// The control of the given type and object name below root; fails the test
// clearly when it is missing.
template <typename T> T* control(const QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no control named " << name.toStdString() << " of the expected type";
    return found;
}

} // namespace telvox::test
