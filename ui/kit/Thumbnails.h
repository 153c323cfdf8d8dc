#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <utility>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include "store/SharedBytes.h"
#include "store/Uuid.h"

// Small pictures of image clips, scaled to fit a box at the screen's pixel
// ratio. Decoding runs on one worker thread, never on the main thread; the
// results are kept by clip id and pixel size in a bounded cache, which the
// clip lists and the picker share. Used on the main thread.
namespace mulvo::kit {

class Thumbnails final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t defaultCapacity = 200;
    // A picture whose pixels would take more than this is never decoded: a
    // small PNG can claim gigabytes in its header.
    static constexpr int allocationLimitMB = 128;
    // The history keeps pictures as PNG; naming it spares Qt trying every
    // format it knows.
    static constexpr const char* format = "png";

    // The picture's size as its header gives it, read without decoding a
    // pixel; absent when the data is no picture Qt reads or would pass the
    // allocation limit.
    static std::optional<QSize> headerSize(const SharedBytes& data);
    // `image` scaled to fit within `box`, keeping its aspect ratio; never
    // larger than the image itself.
    static QSizeF fitted(QSize image, QSizeF box);

    explicit Thumbnails(std::size_t capacity = defaultCapacity, QObject* parent = nullptr);
    ~Thumbnails() override;

    // The clip's picture at `pixels`, once decoded: a null image when it
    // would not decode. Absent while it is not ready; the first ask queues it,
    // and `arrived` follows when it is. A picture of the clip already decoded
    // at least as large is scaled down at once instead of decoded again, so
    // the picker's large preview serves the lists' smaller rows.
    std::optional<QImage> get(const Uuid& clipID, const SharedBytes& data, QSize pixels);

    // Whether a decode is queued or running.
    bool decoding() const;

Q_SIGNALS:
    void arrived();

private:
    using Key = std::pair<Uuid, std::pair<int, int>>;
    struct Entry {
        std::optional<QImage> image; // absent while decoding
        std::list<Key>::iterator age;
    };

    // A ready picture of the clip at least `pixels` large, scaled to it; a
    // null image when a decode of it failed.
    std::optional<QImage> fromLarger(const Uuid& clipID, QSize pixels) const;
    void remember(const Key& key, std::optional<QImage> image);
    void store(const Key& key, QImage image);
    void trim();

    std::size_t capacity_;
    std::map<Key, Entry> entries_;
    std::list<Key> ages_; // most recently used first
    QThreadPool worker_;
};

} // namespace mulvo::kit
