// SPDX-License-Identifier: MIT
// The window icon drawn ahead on a worker thread, in a program of its own:
// the icon must not exist yet when the drawing starts.
#include "forms/common/images.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace telvox::images {
namespace {

TEST(AppIconAhead, GivesThePicturesTheIconWouldDrawItself)
{
    StartDrawingAppIcon();
    StartDrawingAppIcon(); // a second call changes nothing
    const QIcon icon = appIcon();
    QSvgRenderer renderer(QStringLiteral(":/images/tree/04-address-book.svg"));
    ASSERT_TRUE(renderer.isValid());
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes.size(), 9);
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        QImage want(size, QImage::Format_ARGB32_Premultiplied);
        want.fill(Qt::transparent);
        QPainter painter(&want);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        EXPECT_EQ(icon.pixmap(size).toImage(), want);
        EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).size(), size);
    }
}

} // namespace
} // namespace telvox::images
