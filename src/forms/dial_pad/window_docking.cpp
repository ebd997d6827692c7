// SPDX-License-Identifier: MIT
#include "forms/dial_pad/window_docking.h"

#include <QEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <utility>

namespace telvox {

namespace {

// The strip left free at the screen's bottom edge.
constexpr int kBottomStrip = 25;

// How long after it is shown the phone book is docked again when the window
// manager puts it elsewhere, and how often it is looked at meanwhile. Long
// enough for a window manager on a busy machine.
constexpr std::chrono::milliseconds kBookSettleTime{15000};
constexpr std::chrono::milliseconds kBookSettleCheck{200};

// The frame a window manager put around a window; none until it has framed it.
QMargins frameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// A window's outer geometry, frame included, as the window system knows it
// now. QWidget::frameGeometry() may still lack a frame that the window
// manager added since the widget last heard of it.
QRect outerGeometry(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
}

// Moves a window so that its outer top left corner is at `outer`, by placing
// its client area inside the frame it has now (QWidget::move would subtract
// the frame it had before the window manager framed it).
void moveOuterTo(QWidget* window, QPoint outer)
{
    QWindow* handle = window->windowHandle();
    if (!handle) {
        window->move(outer);
        return;
    }
    const QMargins frame = handle->frameMargins();
    handle->setPosition(outer + QPoint(frame.left(), frame.top()));
}

} // namespace

QPoint DialPadPosition(const QRect& screen, const QSize& padOuter)
{
    return {screen.x() + screen.width() - padOuter.width(), screen.y() + 1};
}

BookDocking DockedBook(const QRect& screen, const QRect& padOuter, const QMargins& bookFrame)
{
    // Outer edge to outer edge: the phone book's frame starts where the dial
    // pad's frame ends.
    const QSize outerSize(padOuter.width(), screen.height() - padOuter.height() - kBottomStrip);
    const QPoint where(screen.x() + screen.width() - padOuter.width(), padOuter.bottom() + 1);
    const QSize frameExtra(bookFrame.left() + bookFrame.right(), bookFrame.top() + bookFrame.bottom());
    return {QRect(where, outerSize), outerSize - frameExtra};
}

WindowDocking::WindowDocking(QWidget* pad) : QObject(pad), m_pad(pad)
{
    m_bookSettle = new QTimer(this);
    m_bookSettle->setInterval(kBookSettleCheck);
    connect(m_bookSettle, &QTimer::timeout, this, &WindowDocking::dockAgainWhenMisplaced);
}

void WindowDocking::setBook(QWidget* book, std::function<bool()> bookLoaded)
{
    m_book = book;
    m_bookLoaded = std::move(bookLoaded);
    if (m_book)
        m_book->installEventFilter(this);
}

bool WindowDocking::bookDockable() const
{
    return m_book && m_bookLoaded && m_bookLoaded();
}

void WindowDocking::place()
{
    // The size itself is fixed; what remains is the position.
    if (!m_shown || m_placing || !m_pad->isVisible() ||
        (m_pad->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) || m_pad->isModal())
        return;
    const QScreen* s = m_pad->screen();
    if (!s)
        return;
    // The outer (frame) geometry is what is pinned; until the window manager
    // has framed the window it equals the client area, and the placement is
    // done again once the frame is known (see padMoved and eventFilter).
    m_padFrame = frameMargins(m_pad);
    const QPoint target = DialPadPosition(s->geometry(), outerGeometry(m_pad).size());

    m_placing = true;
    const auto done = qScopeGuard([this] { m_placing = false; });
    if (outerGeometry(m_pad).topLeft() != target) {
        m_awaitingMove = true;
        moveOuterTo(m_pad, target);
    }
    dockBook();
}

void WindowDocking::dockBook()
{
    if (!bookDockable())
        return;
    // The frame the phone book gets around its client area is known only
    // once the window manager has framed it; the docking is done again when
    // it changes.
    m_bookFrame = frameMargins(m_book);
    const BookDocking docking = DockedBook(m_pad->screen()->geometry(), outerGeometry(m_pad), m_bookFrame);
    m_bookTarget = docking.outer;
    if (m_book->size() != docking.client) {
        m_book->resize(docking.client);
    } else if (outerGeometry(m_book).size() != m_bookTarget.size()) {
        // Qt takes a requested size for granted, but a window manager busy
        // mapping the window may have dropped the request: ask again (a
        // request for the size Qt believes the window has would not be sent).
        m_book->resize(docking.client + QSize(0, 1));
        m_book->resize(docking.client);
    }
    if (outerGeometry(m_book).topLeft() != m_bookTarget.topLeft())
        moveOuterTo(m_book, m_bookTarget.topLeft());
}

void WindowDocking::bookShown()
{
    // Dock it at once rather than at the next placement of the dial pad.
    place();
    if (m_book && outerGeometry(m_book) != m_bookTarget) {
        m_bookShown.start();
        m_bookSettle->start();
    }
}

void WindowDocking::placeAgainWhenFramed()
{
    if (m_placing)
        return;
    const bool padFrameChanged = frameMargins(m_pad) != m_padFrame;
    const bool bookFrameChanged = bookDockable() && m_book->isVisible() && frameMargins(m_book) != m_bookFrame;
    if (padFrameChanged || bookFrameChanged)
        place();
}

void WindowDocking::dockAgainWhenMisplaced()
{
    if (m_placing || !bookDockable() || !m_book->isVisible()) {
        m_bookSettle->stop();
        return;
    }
    const bool settling = m_bookSettle->isActive() && !m_bookShown.hasExpired(kBookSettleTime.count());
    if (outerGeometry(m_book) == m_bookTarget) {
        // Docked as seen at a check of the settling timer: from now on the
        // user may move it freely. An event may report a geometry the window
        // manager is about to replace, so it does not end the settling.
        if (sender() == m_bookSettle)
            m_bookSettle->stop();
        return;
    }
    // The window manager may still apply the geometry the window was mapped
    // with after our docking request, or drop the request while it maps the
    // window: dock it again while it settles, never for ever.
    if (settling) {
        place();
        return;
    }
    m_bookSettle->stop();
    placeAgainWhenFramed();
}

void WindowDocking::padShownFirst()
{
    if (QWindow* window = m_pad->windowHandle())
        window->installEventFilter(this);
    m_shown = true;
    QTimer::singleShot(0, this, &WindowDocking::place);
}

void WindowDocking::padMoved()
{
    if (m_awaitingMove) {
        // The window manager's answer to our own request: accept where it put
        // the window, so a manager that keeps it elsewhere causes no loop;
        // unless the frame became known meanwhile, so the request was
        // computed for a window without one.
        m_awaitingMove = false;
        placeAgainWhenFramed();
        return;
    }
    if (!m_placing)
        place();
}

void WindowDocking::padResized()
{
    if (!m_placing)
        place();
}

bool WindowDocking::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pad->windowHandle() || (m_book && watched == m_book->windowHandle())) {
        // A window manager frames a window before it is first exposed.
        if (event->type() == QEvent::Expose)
            placeAgainWhenFramed();
        return false;
    }
    if (m_book && watched == m_book) {
        if (event->type() == QEvent::Show && m_book->windowHandle())
            m_book->windowHandle()->installEventFilter(this);
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            dockAgainWhenMisplaced();
    }
    return false;
}

} // namespace telvox
