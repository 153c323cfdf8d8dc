// Writes the program's icon into an icon theme folder (hicolor), as the
// desktop's menus and window lists look it up: <side>x<side>/apps/<id>.png
// for each usual size and scalable/apps/<id>.svg, all drawn from the mark.
#include <filesystem>
#include <iostream>

#include <QPainter>
#include <QSvgGenerator>

#include "platform/ApplicationID.h"
#include "ui/kit/MulvoMark.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: app-icon THEME_FOLDER\n";
        return 2;
    }
    // Paths filled on images and an SVG file: no platform, no application object.
    const std::filesystem::path theme = argv[1];
    const std::string name(mulvo::applicationID);
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path folder = theme / size / "apps";
        std::filesystem::create_directories(folder);
        if (!mulvo::kit::MulvoMark::icon(side).save(QString::fromStdString((folder / (name + ".png")).string()))) {
            std::cerr << "app-icon: couldn't write the " << size << " icon in " << folder << "\n";
            return 1;
        }
    }
    const std::filesystem::path scalable = theme / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    constexpr int side = 256;
    QSvgGenerator svg;
    svg.setFileName(QString::fromStdString((scalable / (name + ".svg")).string()));
    svg.setSize({side, side});
    svg.setViewBox(QRect(0, 0, side, side));
    svg.setTitle(QStringLiteral("Mulvo"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::cerr << "app-icon: couldn't write the scalable icon in " << scalable << "\n";
        return 1;
    }
    mulvo::kit::MulvoMark::paintIcon(painter, side);
    return painter.end() ? 0 : 1;
}
