#pragma once
#include <optional>
#include <string>

#include <QWidget>

#include "app/Theme.h"
#include "store/Clip.h"

namespace mulvo {
class Clock;
}

// One line under a secret whose text is a JSON Web Token with an expiry:
// "Runs out in 2 h" while it is valid, "Already ran out" after. Nothing for
// any other clip, and then it takes no space.
namespace mulvo::kit {

class ExpiryNote final : public QWidget {
public:
    enum class Role { note, danger };
    struct Note {
        std::string text;
        Role role;

        bool operator==(const Note&) const = default;
    };

    // When the secret's token stops being valid; none for anything else.
    static std::optional<Date> expiry(const Clip& clip);
    static Note note(Date expires, Date now);
    static std::optional<Note> note(const Clip& clip, Date now);
    static QColor colour(Role role, Theme theme);
    static QFont font();

    // `clock` outlives the note.
    explicit ExpiryNote(const Clock& clock, QWidget* parent = nullptr);

    void setClip(const Clip& clip);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Note> current() const;

    const Clock& clock_;
    std::optional<Date> expires_;
};

} // namespace mulvo::kit
