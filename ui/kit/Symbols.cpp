#include "ui/kit/Symbols.h"

#include <array>
#include <cmath>
#include <set>
#include <string>

#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "platform/LogSink.h"
#include "platform/linux/Resources.h"

namespace mulvo::kit::Symbols {
namespace {

constexpr std::string_view fillSuffix = ".fill";

constexpr std::array<Symbol, 24> symbols{{
    {"text.alignleft", "text-align-left"},
    {"doc", "file"},
    {"doc.on.doc", "copy"},
    {"trash", "trash"},
    {"magnifyingglass", "magnifying-glass"},
    {"plus", "plus"},
    {"ear", "ear"},
    {"speaker.slash", "speaker-slash"},
    {"link", "link"},
    {"eye", "eye"},
    {"pin", "push-pin"},
    {"checkmark", "check"},
    {"xmark", "x"},
    {"calendar", "calendar-blank"},
    {"terminal", "terminal-window"},
    {"timer", "timer"},
    {"photo", "image"},
    {"scissors", "scissors"},
    {"pin.slash", "push-pin-slash"},
    {"clock.arrow.circlepath", "clock-counter-clockwise"},
    {"chevron.down", "caret-down"},
    {"list.clipboard", "clipboard-text"},
    {"gearshape", "gear-six"},
    // The password gate stands where a fingerprint reader would.
    {"touchid", "password"},
}};

QString& folderSetting() {
    static QString folder = QString::fromStdString(Resources::sharedFolder()) + QStringLiteral("/Icons");
    return folder;
}

// Each failure is logged once, not on every paint.
void logOnce(const std::string& message) {
    static std::set<std::string> logged;
    if (logged.insert(message).second) Log::appError(message);
}

// Files found unreadable once are not tried again on every paint.
std::set<QString>& unreadable() {
    static std::set<QString> files;
    return files;
}

// The icon file for `name`, or empty for an unknown name.
QString iconFile(std::string_view name, QFont::Weight weight) {
    const char* style = weight >= QFont::DemiBold ? "bold" : "regular";
    if (name.ends_with(fillSuffix)) {
        name.remove_suffix(fillSuffix.size());
        style = "fill";
    }
    for (const Symbol& symbol : symbols)
        if (symbol.name == name)
            return folderSetting() + '/' + QLatin1String(style) + '/' +
                   QLatin1String(symbol.icon.data(), static_cast<qsizetype>(symbol.icon.size())) +
                   QStringLiteral(".svg");
    return {};
}

// The ratio of the pixels actually painted: the engine's device, which is the
// target image when a widget is rendered into one.
qreal pixelRatio(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

// The icon in `colour` at `pixels` square, or a null pixmap when the file
// cannot be read.
QPixmap render(const QString& file, int pixels, qreal ratio, const QColor& colour) {
    const QString key = QStringLiteral("mulvo.symbol:%1:%2:%3").arg(file).arg(pixels).arg(colour.rgba(), 0, 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap) || unreadable().contains(file)) return pixmap;
    QSvgRenderer svg;
    if (!QFile::exists(file) || !svg.load(file)) {
        unreadable().insert(file);
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

std::span<const Symbol> table() { return symbols; }

QString folder() { return folderSetting(); }

void setFolder(const QString& folder) {
    folderSetting() = folder;
    unreadable().clear();
}

qreal side(qreal size) { return std::round(1.3 * size); }

void paint(QPainter& painter, const QRectF& rect, std::string_view name, qreal size, QFont::Weight weight,
           const QColor& colour) {
    const QString file = iconFile(name, weight);
    if (file.isEmpty()) {
        logOnce("no symbol named " + std::string(name));
        return;
    }
    const qreal ratio = pixelRatio(painter);
    const qreal length = side(size);
    const int pixels = static_cast<int>(std::lround(length * ratio));
    if (pixels <= 0) return;
    const QPixmap pixmap = render(file, pixels, ratio, colour);
    if (pixmap.isNull()) {
        logOnce("symbol " + std::string(name) + ": cannot read " + file.toStdString());
        return;
    }
    // On whole device pixels, so that the icon's strokes stay sharp.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF corner = toDevice.map(rect.center() - QPointF(length, length) / 2);
    const QPointF snapped = toDevice.inverted().map(QPointF(std::round(corner.x()), std::round(corner.y())));
    painter.drawPixmap(QRectF(snapped, QSizeF(length, length)), pixmap, QRectF(pixmap.rect()));
}

} // namespace mulvo::kit::Symbols
