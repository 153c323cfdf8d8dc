#include "GalleryModel.h"

#include <cstdlib>
#include <fstream>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace mulvo::gallery {
namespace {

// An app icon of our own drawing: no file of the system's reaches a sheet.
void writeIcon(const std::filesystem::path& file) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 128);
    fill.setColorAt(0, QColor(0xF2C14E));
    fill.setColorAt(1, QColor(0xE08E2B));
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    painter.setBrush(QColor(0xFFFBF0));
    painter.drawRoundedRect(QRectF(32, 30, 64, 72), 8, 8);
    painter.setPen(QPen(QColor(0xC9A24A), 5, Qt::SolidLine, Qt::RoundCap));
    for (int y = 48; y <= 84; y += 12) painter.drawLine(QPointF(42, y), QPointF(86, y));
    painter.end();
    image.save(QString::fromStdString(file.string()), "PNG");
}

} // namespace

GalleryModel& GalleryModel::get() {
    // Gone with the application, before Qt's graphics are.
    static std::unique_ptr<GalleryModel> model;
    if (!model) {
        model.reset(new GalleryModel);
        qAddPostRoutine([] { model.reset(); });
    }
    return *model;
}

GalleryModel::GalleryModel() {
    const auto data = folder.path() / "share";
    std::filesystem::create_directories(data / "applications");
    writeIcon(data / "notes.png");
    std::ofstream(data / "applications" / (std::string(appID) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\nIcon=" << (data / "notes.png").string() << "\n";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (folder.path() / "none").c_str(), 1);

    model = makeModel(folder.path(), MULVO_SOURCE_DIR "/resources");
    icons = std::make_unique<kit::AppIcons>();
}

} // namespace mulvo::gallery
