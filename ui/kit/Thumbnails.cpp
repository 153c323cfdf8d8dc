/*
 * Caches thumbnails by clip and pixel size, dropping the least recently used. get answers from an
 * entry, else by scaling down a larger image of the same clip, else it records a pending entry and
 * decodes on a single worker, whose result store fills in before emitting arrived. ages_ lists
 * keys newest first and each entry keeps its place there, so a hit moves to the front without a
 * search and trim drops from the back. An entry without an image is pending; a null image marks
 * data that failed.
 */
#include "ui/kit/Thumbnails.h"

#include <algorithm>

#include <QBuffer>
#include <QImageReader>

#include "platform/qt/MainThread.h"

namespace mulvo::kit {
namespace {

// The bytes as a device, without a copy; `bytes` must outlive it.
QByteArray view(const SharedBytes& bytes) {
    return QByteArray::fromRawData(bytes.view().data(), static_cast<qsizetype>(bytes.size()));
}

// At 4 bytes a pixel, 4000 × 3000 needs 48,000,000 bytes, about 45.8 MB, checked against the limit
// in bytes; an invalid or empty size from the header fails.
bool withinLimit(QSize size) {
    constexpr qint64 bytesPerPixel = 4;
    return size.isValid() && !size.isEmpty() &&
           qint64(size.width()) * size.height() * bytesPerPixel <= qint64(Thumbnails::allocationLimitMB) << 20;
}

QImage decode(const SharedBytes& data, QSize pixels) {
    QByteArray bytes = view(data);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, Thumbnails::format);
    reader.setAllocationLimit(Thumbnails::allocationLimitMB);
    // The header's size is checked before any pixels are decoded.
    if (!withinLimit(reader.size())) return {};
    // The reader may decode straight to the target size; a result of another size is scaled after,
    // aspect ignored, as `pixels` asks.
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.size() == pixels ? image : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QSize> Thumbnails::headerSize(const SharedBytes& data) {
    if (data.size() == 0) return std::nullopt;
    QByteArray bytes = view(data);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!withinLimit(size)) return std::nullopt;
    return size;
}

QSizeF Thumbnails::fitted(QSize image, QSizeF box) {
    // Never enlarges: 800 × 400 in a 200 box scales by min(1, 0.25, 0.5) = 0.25 to 200 × 100. An
    // empty image returns an empty size before any division by its zero side.
    if (image.isEmpty()) return {};
    const qreal scale = std::min({1.0, box.width() / image.width(), box.height() / image.height()});
    return QSizeF(image) * scale;
}

Thumbnails::Thumbnails(std::size_t capacity, QObject* parent) : QObject(parent), capacity_(capacity) {
    // One thread, so decodes run one at a time.
    worker_.setMaxThreadCount(1);
}

Thumbnails::~Thumbnails() {
    // Queued decodes are dropped and the running one is waited for before the members go.
    worker_.clear();
    worker_.waitForDone();
}

std::optional<QImage> Thumbnails::get(const Uuid& clipID, const SharedBytes& data, QSize pixels) {
    const Key key{clipID, {pixels.width(), pixels.height()}};
    if (const auto found = entries_.find(key); found != entries_.end()) {
        // splice moves the key to the front without invalidating the iterators the entries hold.
        ages_.splice(ages_.begin(), ages_, found->second.age);
        // Empty while pending, so the caller waits for arrived.
        return found->second.image;
    }
    if (std::optional<QImage> scaled = fromLarger(clipID, pixels)) {
        remember(key, scaled);
        return scaled;
    }
    // Recorded before the decode starts, so a repeated get starts no second decode and decoding()
    // reports it.
    remember(key, std::nullopt);
    runOffMainThread(
        *this, [data, pixels] { return decode(data, pixels); },
        [this, key](QImage image) { store(key, std::move(image)); }, worker_);
    return std::nullopt;
}

bool Thumbnails::decoding() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) { return !entry.second.image; });
}

std::optional<QImage> Thumbnails::fromLarger(const Uuid& clipID, QSize pixels) const {
    // Keys order by clip, then width, then height, so this walks one clip's sizes from the
    // smallest and takes the first at least as large both ways.
    for (auto entry = entries_.lower_bound({clipID, {0, 0}}); entry != entries_.end() && entry->first.first == clipID;
         ++entry) {
        const std::optional<QImage>& image = entry->second.image;
        if (!image) continue;
        if (image->isNull()) return QImage(); // data that failed once fails at every size
        if (image->width() >= pixels.width() && image->height() >= pixels.height())
            return image->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return std::nullopt;
}

void Thumbnails::remember(const Key& key, std::optional<QImage> image) {
    ages_.push_front(key);
    entries_.emplace(key, Entry{std::move(image), ages_.begin()});
    trim();
}

void Thumbnails::store(const Key& key, QImage image) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return; // trimmed meanwhile
    found->second.image = std::move(image);
    Q_EMIT arrived();
}

void Thumbnails::trim() {
    // The oldest go first; a pending entry dropped here makes store ignore its decode.
    while (entries_.size() > capacity_) {
        entries_.erase(ages_.back());
        ages_.pop_back();
    }
}

} // namespace mulvo::kit
