#pragma once
// Pictures for the tests of what refuses them.
#include <QByteArray>
#include <QtEndian>

namespace mulvo::test {

// The checksum that ends each PNG chunk.
inline quint32 pngChecksum(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims 20000 × 20000 pixels, its pixels all zero: a few
// dozen kilobytes that would unpack to more than a gigabyte.
inline QByteArray hugePng() {
    constexpr int side = 20000;
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(data.size()), out.data());
        const QByteArray body = QByteArray(type, 4) + data;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(pngChecksum(body), crc.data());
        return out + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(side, header.data());
    qToBigEndian<quint32>(side, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    // Rows of a filter byte and zeros, deflated; zlib's header and the
    // compressed stream, without qCompress's length prefix.
    const QByteArray rows(static_cast<qsizetype>(side) * 64, '\0');
    const QByteArray data = qCompress(rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

} // namespace mulvo::test
