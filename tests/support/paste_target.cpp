// A window with one text field for paste tests, under the window class
// "mulvo-paste-target". On standard output, one line each: "ready <window id>"
// once the field has the focus, "paste" when a Ctrl+V press reaches it (before
// the clipboard is read), "text <text>" for what each paste brought, and
// "key <text>" for any other key that types something.
#include <cstdio>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Field final : public QLineEdit {
protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        say("ready " + QByteArray::number(window()->winId()));
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool paste = event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier);
        if (paste)
            say("paste");
        else if (!event->text().isEmpty() && event->text().at(0).isPrint())
            say("key " + event->text().toUtf8());
        QLineEdit::keyPressEvent(event);
        if (paste && !text().isEmpty()) {
            say("text " + text().toUtf8());
            clear();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName("mulvo-paste-target");
    Field field;
    field.setWindowTitle("Paste target");
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    return QApplication::exec();
}
