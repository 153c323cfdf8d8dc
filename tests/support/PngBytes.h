#pragma once
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace mulvo::test {

// The PNG file of `image`, as an image clip holds it.
inline std::string pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The PNG file of a picture of `size` in one colour.
inline std::string pngBytes(QSize size, QColor colour = QColor(0x8E6FC8)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pngBytes(image);
}

} // namespace mulvo::test
