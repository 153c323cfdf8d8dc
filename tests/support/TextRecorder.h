#pragma once
#include <vector>

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

namespace mulvo::test {

// A paint device that keeps every text item drawn on it, with where, in
// which face and in which colour; nothing else is drawn. Rendering a widget
// into it shows what custom-painted views write:
//     TextRecorder texts(widget.size());
//     widget.render(&texts);
//     EXPECT_TRUE(texts.has("Copied"));
class TextRecorder final : public QPaintDevice {
public:
    // A run of text in one colour on one baseline. Pieces that a font
    // fallback drew apart ("12:00", the narrow space, "PM") are joined.
    struct Item {
        QString text;
        QPointF at; // the baseline's start, in device coordinates
        QFont font;
        QColor colour;
        qreal width = 0;
    };

    explicit TextRecorder(QSize size) : engine_(*this), size_(size) {}
    // Renders `widget` with its children.
    explicit TextRecorder(QWidget& widget) : TextRecorder(widget.size()) {
        widget.render(this, {}, {}, QWidget::DrawChildren);
    }

    QPaintEngine* paintEngine() const override { return &engine_; }

    const std::vector<Item>& items() const { return items_; }
    // Whether some item holds `text`.
    bool has(const QString& text) const { return find(text) != nullptr; }
    // The first item that holds `text`, or null.
    const Item* find(const QString& text) const {
        for (const Item& item : items_)
            if (item.text.contains(text)) return &item;
        return nullptr;
    }
    // The item whose whole text is `text`, or null.
    const Item* findExactly(const QString& text) const {
        for (const Item& item : items_)
            if (item.text == text) return &item;
        return nullptr;
    }
    // Every item's text, in the order drawn, one a line.
    QString all() const {
        QStringList texts;
        for (const Item& item : items_) texts << item.text;
        return texts.join(u'\n');
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& changed) override {
            if (changed.state() & DirtyPen) colour_ = changed.pen().color();
            if (changed.state() & DirtyTransform) transform_ = changed.transform();
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QPointF start = transform_.map(at);
            auto& items = owner_.items_;
            if (!items.empty()) {
                Item& last = items.back();
                if (last.colour == colour_ && qAbs(last.at.y() - start.y()) < 0.5 &&
                    qAbs(last.at.x() + last.width - start.x()) < 0.5) {
                    last.text += item.text();
                    last.width += item.width();
                    return;
                }
            }
            items.push_back({item.text(), start, item.font(), colour_, item.width()});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        TextRecorder& owner_;
        QColor colour_;
        QTransform transform_;
    };

    mutable Engine engine_;
    QSize size_;
    std::vector<Item> items_;
};

} // namespace mulvo::test
