// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QTimer;
class QWidget;

namespace telvox {

// Where the dial pad's outer (framed) top left corner goes: pinned to the
// top right corner of the screen, one pixel down.
QPoint DialPadPosition(const QRect& screen, const QSize& padOuter);

// The phone book docked below the dial pad as a column of its width, down
// to 25 pixels above the screen's bottom edge.
struct BookDocking
{
    QRect outer;  // its frame, outer edge to outer edge with the dial pad's
    QSize client; // the size to ask for: the frame's size less bookFrame

    bool operator==(const BookDocking&) const = default;
};
BookDocking DockedBook(const QRect& screen, const QRect& padOuter, const QMargins& bookFrame);

// Keeps the dial pad pinned to the top right corner of its screen and the
// phone book docked below it, while window managers frame, map and move
// them. The dial pad tells it about its own show, move and resize events;
// the phone book window and both native windows are watched directly.
class WindowDocking : public QObject
{
    Q_OBJECT

public:
    explicit WindowDocking(QWidget* pad);

    // The phone book window; it is docked only while bookLoaded() holds.
    void setBook(QWidget* book, std::function<bool()> bookLoaded);

    // Places the dial pad and docks the phone book, once the pad has been
    // shown and while it is neither minimised, maximised nor modal.
    void place();

    // The phone book was just shown: dock it at once, and again while the
    // window manager settles it elsewhere.
    void bookShown();

    // The dial pad's own events.
    void padShownFirst();
    void padMoved();
    void padResized();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool bookDockable() const;
    void dockBook();
    void placeAgainWhenFramed();
    void dockAgainWhenMisplaced();

    QWidget* m_pad;
    QWidget* m_book = nullptr;
    std::function<bool()> m_bookLoaded;
    bool m_shown = false;
    bool m_placing = false;
    // Whether the window manager has answered the last placement's move yet
    // (it may keep the window elsewhere).
    bool m_awaitingMove = false;
    // The frames (window manager decorations) the last placement and docking
    // were computed with.
    QMargins m_padFrame;
    QMargins m_bookFrame;
    // Where the last docking put the phone book's frame. Right after the
    // phone book is shown, while the window manager is still mapping and
    // framing it, it is docked again whenever it is found elsewhere: on its
    // move and resize events and on a short timer (a request the manager
    // dropped while mapping brings no event), until it is first seen docked
    // or the settling time is over. From then on the user may move it.
    QRect m_bookTarget;
    QTimer* m_bookSettle = nullptr;
    QElapsedTimer m_bookShown;
};

} // namespace telvox
