// Headers nearly every file of the project includes, compiled once per target.
// Each group is taken only where its include folder is on the target's path, so
// a target sees no more of Qt than it links.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<QObject>)
#include <QObject>
#include <QString>
#include <QTimer>
#endif
#if __has_include(<QImage>)
#include <QColor>
#include <QImage>
#include <QPainter>
#endif
#if __has_include(<QWidget>)
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#endif
