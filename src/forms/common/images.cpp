// SPDX-License-Identifier: MIT
#include "forms/common/images.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <future>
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

// An icon whose pictures are drawn the first time each is asked for, one
// side at a time: the windows show each picture at one size, and most of the
// pictures of a window that is still hidden are never needed at start-up. It
// answers as an icon holding every side, normal and greyed, would: a request
// goes to the side such an icon picks (the smallest at least as large,
// otherwise the largest), and that side's picture is drawn, greyed only when
// the disabled one is asked for. Its copies share the drawing.
class DrawnOnFirstUse : public QIconEngine
{
public:
    // `ahead`, when given, yields each side's normal picture drawn elsewhere
    // (the same drawing, made on a worker thread), by index into `sides`.
    DrawnOnFirstUse(const QString& path, std::span<const int> sides, std::shared_future<std::vector<QImage>> ahead = {})
        : m_drawing(std::make_shared<Drawing>())
    {
        m_drawing->path = path;
        m_drawing->ahead = std::move(ahead);
        m_drawing->sides.assign(sides.begin(), sides.end());
        m_drawing->drawn.resize(m_drawing->sides.size());
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QSvgRenderer* renderer = this->renderer();
        if (renderer == nullptr)
            return {};
        const std::size_t at = sideFor(size);
        Side& side = m_drawing->drawn[at];
        if (!side.normal) {
            if (m_drawing->ahead.valid() && at < m_drawing->ahead.get().size())
                side.normal = m_drawing->ahead.get()[at];
            else
                side.normal = render(*renderer, m_drawing->sides[at]);
            side.icon.addPixmap(QPixmap::fromImage(*side.normal), QIcon::Normal);
        }
        if (mode == QIcon::Disabled && !side.greyed) {
            side.greyed = true;
            side.icon.addPixmap(QPixmap::fromImage(greyed(*side.normal)), QIcon::Disabled);
        }
        return side.icon.pixmap(size, 1.0, mode, state);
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

    // Every side has a normal and a greyed picture, none for the other modes
    // or for the "on" state.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if ((mode != QIcon::Normal && mode != QIcon::Disabled) || state != QIcon::Off || renderer() == nullptr)
            return sizes;
        for (const int side : m_drawing->sides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // The pictures are compiled in: there is always one to draw.
    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("DrawnOnFirstUse"); }

    QIconEngine* clone() const override { return new DrawnOnFirstUse(*this); }

private:
    struct Side
    {
        std::optional<QImage> normal;
        bool greyed = false;
        QIcon icon;
    };

    struct Drawing
    {
        QString path;
        std::vector<int> sides;
        std::unique_ptr<QSvgRenderer> renderer; // read on first use
        bool read = false;
        std::vector<Side> drawn; // by index into `sides`
        std::shared_future<std::vector<QImage>> ahead;
    };

    // The picture, or null when its file cannot be read.
    QSvgRenderer* renderer()
    {
        if (!m_drawing->read) {
            m_drawing->read = true;
            ensureResources();
            auto renderer = std::make_unique<QSvgRenderer>(m_drawing->path);
            if (renderer->isValid())
                m_drawing->renderer = std::move(renderer);
        }
        return m_drawing->renderer.get();
    }

    // The smallest side whose square covers the requested area, or the
    // largest side when none does.
    std::size_t sideFor(const QSize& size) const
    {
        const qint64 wanted = qint64(size.width()) * size.height();
        const std::vector<int>& sides = m_drawing->sides;
        std::size_t best = 0;
        for (std::size_t i = 1; i < sides.size(); ++i) {
            const qint64 a = qint64(sides[i]) * sides[i];
            const qint64 b = qint64(sides[best]) * sides[best];
            const bool aCovers = a >= wanted;
            const bool bCovers = b >= wanted;
            if (aCovers != bCovers ? aCovers : (aCovers ? a < b : a > b))
                best = i;
        }
        return best;
    }

    std::shared_ptr<Drawing> m_drawing;
};

QIcon iconFromSvg(const QString& path, std::span<const int> sides)
{
    return QIcon(new DrawnOnFirstUse(path, sides));
}

const QString& appIconPath()
{
    static const QString path = QStringLiteral(":/images/tree/04-address-book.svg");
    return path;
}

// The window icon's pictures when they were drawn ahead, else nothing.
std::shared_future<std::vector<QImage>>& appIconAhead()
{
    static std::shared_future<std::vector<QImage>> ahead;
    return ahead;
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
    static const QIcon icon(new DrawnOnFirstUse(appIconPath(), kAppIconSides, appIconAhead()));
    return icon;
}

void StartDrawingAppIcon()
{
    std::shared_future<std::vector<QImage>>& ahead = appIconAhead();
    if (ahead.valid() || qGuiApp == nullptr)
        return;
    ensureResources();
    // Only images are painted there: no widget, font or window.
    ahead = std::async(std::launch::async, [] {
                std::vector<QImage> drawn;
                QSvgRenderer renderer(appIconPath());
                if (renderer.isValid())
                    for (const int side : kAppIconSides)
                        drawn.push_back(render(renderer, side));
                return drawn;
            }).share();
}

} // namespace telvox::images
