#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QScrollArea;

namespace mulvo::kit {
class IconButton;
}

namespace mulvo::settings {

class CreditRow;

// "Made with": the open works the program carries, one group card each, every
// credit a row that opens its licence. One licence is open at a time. A card
// over the main window, not a window; Escape closes it as its button does.
class AcknowledgementsSheet final : public QWidget {
public:
    static constexpr int sheetWidth = 560;
    static constexpr int margin = 28;
    static constexpr int listHeight = 460;

    // `done` closes the sheet; `resources` holds the Licences folder.
    explicit AcknowledgementsSheet(std::function<void()> done,
                                   const std::filesystem::path& resources = defaultResources(),
                                   QWidget* parent = nullptr);

    // share/mulvo beside the program.
    static std::filesystem::path defaultResources();

    // Runs `done`, as the close button does.
    void finish();
    // As new, for the next showing: every licence closed, the list at its top.
    void reset();
    // The file of the open credit.
    const std::optional<std::string>& open() const { return open_; }
    const std::vector<CreditRow*>& rows() const { return rows_; }
    QScrollArea* list() const { return list_; }
    kit::IconButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle(const std::string& file);
    // The list as high as its content up to listHeight, and the sheet about
    // its centre as high as it then is.
    void fit();

    std::function<void()> done_;
    std::optional<std::string> open_;
    std::vector<CreditRow*> rows_;
    QScrollArea* list_;
    QWidget* content_;
    kit::IconButton* close_;
};

} // namespace mulvo::settings
