// SPDX-License-Identifier: MIT
#include "images.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The pictures are compiled into the static library telvox_forms; nothing else
// refers to their registration code, so the linker would drop it unless it is
// called from here. Q_INIT_RESOURCE must stand outside any namespace.
static void registerTelvoxPictures()
{
    Q_INIT_RESOURCE(telvox);
}

namespace telvox::images {

namespace {

// Every icon is drawn once at each side length a widget asks for (tree rows,
// the dial pad's buttons, the tool bar) and at twice those for high-density
// screens, so QIcon never has to scale a pixmap up.
constexpr std::array kIconSides{16, 20, 24, 32, 40, 48, 64};
constexpr std::array kAppIconSides{16, 20, 24, 32, 40, 48, 64, 128, 256};

void ensureResources()
{
    static const bool registered = (registerTelvoxPictures(), true);
    (void)registered;
}

QImage render(QSvgRenderer& renderer, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// The picture a disabled button shows: grey only, lighter and with less
// contrast, slightly transparent. Drawn here rather than left to the style, so
// a disabled button looks disabled whatever style the desktop uses.
QImage greyed(const QImage& normal)
{
    QImage image = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 110 + qGray(line[x]) * 120 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) - qAlpha(line[x]) / 4);
        }
    }
    return image;
}

// Every picture as it is drawn when first needed: all its sides, normal and
// greyed, at once.
QIcon drawAllSides(const QString& path, std::span<const int> sides)
{
    ensureResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int side : sides) {
        const QImage normal = render(renderer, side);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(greyed(normal)), QIcon::Disabled);
    }
    return icon;
}

// An icon whose pictures are drawn the first time any of them is asked for,
// not when the icon is made: most of the pictures of a window that is still
// hidden are never needed at start-up. Once drawn, it answers as the drawn
// icon does, and its copies share the drawing.
class DrawnOnFirstUse : public QIconEngine
{
public:
    DrawnOnFirstUse(const QString& path, std::span<const int> sides) : m_drawing(std::make_shared<Drawing>())
    {
        m_drawing->path = path;
        m_drawing->sides.assign(sides.begin(), sides.end());
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        QPaintDevice* device = painter->device();
        const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }

    // The pictures are compiled in: there is always one to draw.
    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("DrawnOnFirstUse"); }

    QIconEngine* clone() const override { return new DrawnOnFirstUse(*this); }

private:
    struct Drawing
    {
        QString path;
        std::vector<int> sides;
        std::optional<QIcon> icon;
    };

    const QIcon& drawn()
    {
        if (!m_drawing->icon)
            m_drawing->icon = drawAllSides(m_drawing->path, m_drawing->sides);
        return *m_drawing->icon;
    }

    std::shared_ptr<Drawing> m_drawing;
};

QIcon iconFromSvg(const QString& path, std::span<const int> sides)
{
    return QIcon(new DrawnOnFirstUse(path, sides));
}

QIcon iconFromSvg(const QString& path)
{
    return iconFromSvg(path, kIconSides);
}

// The dial pad and settings pictures, each drawn once and kept.
QIcon dialPadIcon(const char* name)
{
    static std::map<std::string, QIcon> icons;
    auto found = icons.find(name);
    if (found == icons.end())
        found =
            icons.emplace(name, iconFromSvg(QStringLiteral(":/images/dialpad/%1.svg").arg(QLatin1String(name)))).first;
    return found->second;
}

} // namespace

QIcon treeImage(int index)
{
    static const std::array<QIcon, 13> icons = [] {
        constexpr std::array<const char*, 13> files{
            "00-person",    "01-person-grey", "02-person-collar", "03-person-badge", "04-address-book",
            "05-telephone", "06-fax",         "07-handset-globe", "08-envelope",     "09-card",
            "10-address",   "11-web",         "12-graduate-cap",
        };
        std::array<QIcon, 13> loaded;
        for (std::size_t i = 0; i < files.size(); ++i)
            loaded[i] = iconFromSvg(QStringLiteral(":/images/tree/%1.svg").arg(QLatin1String(files[i])));
        return loaded;
    }();
    if (index < 0 || index >= static_cast<int>(icons.size()))
        return {};
    return icons[static_cast<std::size_t>(index)];
}

QIcon telephone()
{
    return dialPadIcon("telephone");
}

QIcon book()
{
    return dialPadIcon("book");
}

QIcon tools()
{
    return dialPadIcon("tools");
}

QIcon help()
{
    return dialPadIcon("help");
}

QIcon tick()
{
    return dialPadIcon("tick");
}

QIcon save()
{
    return dialPadIcon("save");
}

QPixmap setupPicture()
{
    static const QPixmap picture = [] {
        ensureResources();
        constexpr int side = 48;
        // Sharp on high-density screens: drawn at the screen's pixel density.
        const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
        QSvgRenderer renderer(QStringLiteral(":/images/setup/globe-tools.svg"));
        if (!renderer.isValid())
            return QPixmap();
        QPixmap pixmap = QPixmap::fromImage(render(renderer, qRound(side * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }();
    return picture;
}

QIcon toolbarImage(const QString& buttonName)
{
    static const QHash<QString, QIcon> icons = [] {
        struct Picture
        {
            const char* button;
            const char* file;
        };
        constexpr std::array<Picture, 12> pictures{{
            {"BTN_Aggiungi", "add-contact"},
            {"SpeedButton1", "edit-data"},
            {"BTN_Cancella", "delete"},
            {"BTN_Cerca", "search"},
            {"BTN_CercaAncora", "search-again"},
            {"BTN_SU", "move-up"},
            {"BTN_GIU", "move-down"},
            {"BTN_URL", "web-page"},
            {"BTN_Email", "email"},
            {"BTN_Chiama", "call"},
            {"BTN_Comprimi", "collapse"},
            {"BTN_Espandi", "expand"},
        }};
        QHash<QString, QIcon> loaded;
        for (const Picture& picture : pictures)
            loaded.insert(QLatin1String(picture.button),
                          iconFromSvg(QStringLiteral(":/images/toolbar/%1.svg").arg(QLatin1String(picture.file))));
        return loaded;
    }();
    return icons.value(buttonName);
}

QIcon appIcon()
{
    // The phone book's own picture: an address book with a yellow telephone.
    static const QIcon icon = iconFromSvg(QStringLiteral(":/images/tree/04-address-book.svg"), kAppIconSides);
    return icon;
}

} // namespace telvox::images
