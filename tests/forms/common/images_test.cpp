// SPDX-License-Identifier: MIT
#include "forms/common/images.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace telvox::images {
namespace {

// A picture under test. side is the single size checked for it, and the icon must list that size
// among its available sizes.
struct Named
{
    QString name;
    QIcon icon;
    int side; // the size at which the windows show it
};

// Collects 13 tree pictures (indices 0 to 12) at 16. It adds the 12 toolbar pictures, looked up by
// their buttons' object names, at 32. Last come the small button icons at 16 or 20 and the
// application icon at 32.
std::vector<Named> allIcons()
{
    std::vector<Named> icons;
    for (int i = 0; i < 13; ++i)
        icons.push_back({QStringLiteral("tree %1").arg(i), treeImage(i), 16});
    for (const char* name : {"BTN_Aggiungi", "SpeedButton1", "BTN_Cancella", "BTN_Cerca", "BTN_CercaAncora", "BTN_SU",
                             "BTN_GIU", "BTN_URL", "BTN_Email", "BTN_Chiama", "BTN_Comprimi", "BTN_Espandi"})
        icons.push_back({QString::fromLatin1(name), toolbarImage(QString::fromLatin1(name)), 32});
    icons.push_back({QStringLiteral("telephone"), telephone(), 16});
    icons.push_back({QStringLiteral("book"), book(), 20});
    icons.push_back({QStringLiteral("tools"), tools(), 20});
    icons.push_back({QStringLiteral("help"), help(), 20});
    icons.push_back({QStringLiteral("tick"), tick(), 16});
    icons.push_back({QStringLiteral("save"), save(), 16});
    icons.push_back({QStringLiteral("app"), appIcon(), 32});
    return icons;
}

// Share of the image's pixels that are not fully transparent.
double coverage(const QImage& image)
{
    // Counts every pixel with any alpha at all. A half-transparent antialiased edge counts as
    // drawn, just like a solid pixel.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // For example, 64 painted pixels in a 16 by 16 image give 64 / 256 = 0.25, which passes the
    // 0.2 threshold used below.
    return static_cast<double>(drawn) / (image.width() * image.height());
}

// Saturation is on a 0 to 255 scale and is 0 for any grey. So a threshold of 60 tells a greyed
// picture from a coloured one. Fully transparent pixels are skipped, because their colour is not
// seen.
bool hasColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 0 && c.hsvSaturation() > 60)
                return true;
        }
    return false;
}

// Every icon must be non-null, offer its display side, draw a pixmap of exactly that size, cover
// more than a fifth of it and show colour.
TEST(Images, EveryIconDrawsAPictureAtTheSizeItIsShown)
{
    for (const Named& named : allIcons()) {
        SCOPED_TRACE(named.name.toStdString());
        ASSERT_FALSE(named.icon.isNull());
        const QSize size(named.side, named.side);
        EXPECT_TRUE(named.icon.availableSizes().contains(size));
        const QImage image = named.icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), size);
        // A picture, not a blank or a speck: at least a fifth of the square is painted.
        EXPECT_GT(coverage(image), 0.2);
        EXPECT_TRUE(hasColour(image));
    }
}

// Equal coverage means the disabled picture keeps exactly the same set of non-transparent pixels.
// Only the colour is taken out.
TEST(Images, DisabledPictureIsAGreyedCopyOfTheNormalOne)
{
    for (const Named& named : allIcons()) {
        SCOPED_TRACE(named.name.toStdString());
        const QSize size(named.side, named.side);
        const QImage normal = named.icon.pixmap(size, QIcon::Normal).toImage();
        const QImage disabled = named.icon.pixmap(size, QIcon::Disabled).toImage();
        ASSERT_EQ(disabled.size(), size);
        EXPECT_NE(disabled, normal);
        EXPECT_FALSE(hasColour(disabled));
        // Same outline: greyed, not blanked.
        EXPECT_NEAR(coverage(disabled), coverage(normal), 1e-9);
    }
}

// This compares all 78 unordered pairs of the 13 indices at 16 by 16.
TEST(Images, TreeImagesDifferFromEachOther)
{
    // Each index stands for a different kind of entry; two identical pictures
    // would mean a file was listed twice.
    for (int a = 0; a < 13; ++a)
        for (int b = a + 1; b < 13; ++b) {
            SCOPED_TRACE(testing::Message() << a << " vs " << b);
            EXPECT_NE(treeImage(a).pixmap(16, 16).toImage(), treeImage(b).pixmap(16, 16).toImage());
        }
}

TEST(Images, UnknownNamesAndIndicesGiveNullIcons)
{
    // The name lookup is exact and case-sensitive: "btn_cerca" gives nothing, although "BTN_Cerca"
    // is a toolbar picture. Indices below 0 or from 13 up also give a null icon.
    EXPECT_TRUE(toolbarImage(QStringLiteral("BTN_Nessuno")).isNull());
    EXPECT_TRUE(toolbarImage(QString()).isNull());
    EXPECT_TRUE(toolbarImage(QStringLiteral("btn_cerca")).isNull());
    EXPECT_TRUE(treeImage(-1).isNull());
    EXPECT_TRUE(treeImage(13).isNull());
}

TEST(Images, SetupPictureIs48By48)
{
    // deviceIndependentSize divides by the device pixel ratio. A pixmap drawn at a higher density
    // therefore still measures 48 by 48.
    const QPixmap picture = setupPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(48, 48));
    EXPECT_GT(coverage(picture.toImage()), 0.3);
    EXPECT_TRUE(hasColour(picture.toImage()));
}

// Each side is drawn only when asked for, yet the icon answers every size and
// mode as an icon holding all its sides does: the same side is picked (the
// smallest that covers the request, else the largest) and scaled alike.
TEST(Images, IconDrawnSideBySideAnswersAsTheIconWithEverySide)
{
    const QIcon lazy = appIcon();
    QSvgRenderer renderer(QStringLiteral(":/images/tree/04-address-book.svg"));
    ASSERT_TRUE(renderer.isValid());
    // The reference icon is built by drawing the same SVG at each of the nine sides and adding
    // each result as a Normal pixmap.
    QIcon everySide;
    for (const int side : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        everySide.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    }
    // The lazy icon reports the same nine sizes for Disabled as for Normal. It reports none for
    // the Selected mode or the On state.
    EXPECT_EQ(lazy.availableSizes(QIcon::Normal), everySide.availableSizes(QIcon::Normal));
    EXPECT_EQ(lazy.availableSizes(QIcon::Disabled), everySide.availableSizes(QIcon::Normal));
    EXPECT_TRUE(lazy.availableSizes(QIcon::Selected).isEmpty());
    EXPECT_TRUE(lazy.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    // The requests include sizes below the smallest side, between sides, a non-square 30 by 10,
    // exact sides and one above the largest side. For example, 17 is answered from the 20 side and
    // 300 from the 256 side.
    for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(17, 17), QSize(30, 10), QSize(33, 33), QSize(64, 64),
                             QSize(100, 100), QSize(256, 256), QSize(300, 300)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        EXPECT_EQ(lazy.actualSize(size), everySide.actualSize(size));
        EXPECT_EQ(lazy.pixmap(size).toImage(), everySide.pixmap(size).toImage());
        EXPECT_EQ(lazy.pixmap(size, QIcon::Active).toImage(), everySide.pixmap(size, QIcon::Active).toImage());
        // For Disabled mode only the size is compared against the reference's Normal pixmap; the
        // pixels are not compared.
        EXPECT_EQ(lazy.pixmap(size, QIcon::Disabled).size(), everySide.pixmap(size).size());
    }
}

// What the user sees: a disabled button paints its picture without colour.
TEST(Images, DisabledButtonsShowTheGreyedPicture)
{
    struct Case
    {
        const char* name;
        std::function<QAbstractButton*()> make;
    };
    // Covers a push button with text, an auto-raised tool button at 20 and a toolbar-style button
    // at 32. Each one is created with no parent, so the unique_ptr below deletes it.
    const std::vector<Case> cases{
        {"push button with the telephone", [] { return new QPushButton(telephone(), QStringLiteral("Chiama")); }},
        {"flat tool button with the book",
         [] {
             auto* button = new QToolButton;
             button->setIcon(book());
             button->setIconSize(QSize(20, 20));
             button->setAutoRaise(true);
             return button;
         }},
        {"tool bar button",
         [] {
             auto* button = new QToolButton;
             button->setIcon(toolbarImage(QStringLiteral("BTN_Cancella")));
             button->setIconSize(QSize(32, 32));
             button->setAutoRaise(true);
             return button;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QAbstractButton> button(c.make());
        // Resizing to the size hint gives the grab a real area that holds the icon.
        button->resize(button->sizeHint());
        EXPECT_TRUE(hasColour(button->grab().toImage()));
        button->setEnabled(false);
        EXPECT_FALSE(hasColour(button->grab().toImage()));
    }
}

} // namespace
} // namespace telvox::images
