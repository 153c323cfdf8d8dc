#include "app/Demo.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <unicode/calendar.h>

#include "engine/SecretScanner.h"
#include "store/Base64.h"
#include "store/ClipLog.h"
#include "store/KeyBook.h"

namespace mulvo::Demo {

namespace {

const std::string bullets4 = "\u2022\u2022\u2022\u2022";
std::string bullets(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\u2022";
    return text;
}

const std::string stripeLive = "sk_live_";
// Letters and digits without 0, O, 1, l and I, which are easily taken for one another.
constexpr std::string_view keyAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
static_assert(keyAlphabet.size() == 57);

// The local calendar around the launch time.
class Days {
public:
    explicit Days(WallTime now) : now_(now) {
        UErrorCode status = U_ZERO_ERROR;
        calendar_.reset(icu::Calendar::createInstance(status));
        calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        calendar_->setTime(millis(now), status);
        hour_ = std::max(calendar_->get(UCAL_HOUR_OF_DAY, status), 1);
    }

    // `day` days from the launch (0, -1 or -2) at hour:minute:00.
    Date at(int day, int hour, int minute) const {
        UErrorCode status = U_ZERO_ERROR;
        calendar_->setTime(millis(now_), status);
        calendar_->add(UCAL_DATE, day, status);
        calendar_->set(UCAL_HOUR_OF_DAY, hour);
        calendar_->set(UCAL_MINUTE, minute);
        calendar_->set(UCAL_SECOND, 0);
        calendar_->set(UCAL_MILLISECOND, 0);
        return dateFromSeconds(calendar_->getTime(status) / 1000.0);
    }
    // Today at the launch hour or `hour`, whichever is earlier (at least 1).
    Date today(int hour, int minute) const { return at(0, std::min(hour_, hour), minute); }
    Date launch() const { return std::chrono::time_point_cast<Date::duration>(now_); }

private:
    static UDate millis(WallTime time) {
        return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
    }

    WallTime now_;
    std::unique_ptr<icu::Calendar> calendar_;
    int hour_ = 1;
};

struct Apps {
    AppRef terminal{"Terminal", "org.gnome.Terminal"};
    AppRef chrome{"Chrome", "google-chrome"};
    AppRef onePassword{"1Password", "1password"};
    AppRef vsCode{"VS Code", "code"};
    AppRef slack{"Slack", "slack"};
    AppRef notes{"Notes", "org.gnome.Notes"};
    AppRef browser{"Firefox", "firefox"};
    AppRef files{"Files", "org.gnome.Nautilus"};
    AppRef terminalCopy{"Terminal \u00b7 xclip", "org.gnome.Terminal"};
    AppRef notion{"Notion", "notion-app"};
    AppRef launcher{"Ulauncher", "ulauncher"};
    AppRef phoneLink{"KDE Connect", std::nullopt};
};

Clip text(Date date, std::string value, const AppRef& source) {
    Clip clip;
    clip.id = Uuid::random();
    clip.date = date;
    clip.text = std::move(value);
    clip.source = source;
    return clip;
}

Clip link(Date date, std::string address, const AppRef& source) {
    Clip clip = text(date, std::move(address), source);
    clip.kind = ClipKind::link;
    return clip;
}

// A wiped secret.
Clip secret(Date date, std::string value, std::string kind, std::string masked, const AppRef& source) {
    Clip clip = text(date, std::move(value), source);
    clip.secretKind = std::move(kind);
    clip.masked = std::move(masked);
    clip.cleared = true;
    return clip;
}

Clip* firstOfKind(std::vector<Clip>& clips, std::string_view kind) {
    auto found = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.secretKind == kind; });
    return found == clips.end() ? nullptr : &*found;
}

std::string liveKey() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, keyAlphabet.size() - 1);
    std::string key = stripeLive;
    for (int i = 0; i < 24; ++i) key += keyAlphabet[pick(random)];
    return key;
}

std::string jwt(Date launch) {
    const auto t = static_cast<std::int64_t>(secondsSince1970(launch)) + 2820;
    const std::string payload = R"({"iss":"auth.orders.example","aud":"api.orders.example","sub":"user 4821","iat":)" +
                                std::to_string(t - 3600) + R"(,"exp":)" + std::to_string(t) +
                                R"(,"scope":"read:orders write:orders"})";
    return b64(R"({"alg":"RS256","typ":"JWT"})") + "." + b64(payload) + "." + b64("signature");
}

} // namespace

std::string b64(std::string_view text) {
    std::string out;
    Base64::append(out, text);
    std::erase(out, '=');
    std::replace(out.begin(), out.end(), '+', '-');
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

void fill(ClipLog& log, KeyBook& keys, WallTime now) {
    const Days days(now);
    const Apps apps;

    std::vector<Clip> clips;
    clips.push_back(
        secret(days.today(16, 12), "ghp_demo", "GitHub token", "ghp_" + bullets(24) + "a1B2", apps.terminalCopy));
    clips.push_back(text(days.today(15, 50), "git push origin main", apps.terminal));
    clips.push_back(link(days.today(15, 2), "https://orlimont.studio/mulvo", apps.browser));
    Clip stripe =
        secret(days.today(14, 40), "sk_demo", "Stripe secret key", stripeLive + bullets(16) + "4xQz", apps.chrome);
    stripe.readers.push_back({apps.notion, stripe.date, true});
    clips.push_back(stripe);
    clips.push_back(text(days.today(13, 15), "Sounds good, tomorrow at 11 works for me.", apps.slack));
    clips.push_back(secret(days.today(11, 5), "pw", "Password", bullets(12), apps.onePassword));
    Clip groceries =
        text(days.today(10, 20), "Groceries: oat milk, two lemons, coriander and the good bread from the corner shop.",
             apps.notes);
    groceries.pinned = true;
    clips.push_back(groceries);
    Clip database = secret(days.today(9, 31), "postgres", "Database URL",
                           "postgres://app:" + bullets(6) + "@db.internal:5432", apps.vsCode);
    database.readers.push_back({apps.launcher, database.date, false});
    database.pastes = 1;
    database.putBack = true;
    clips.push_back(database);
    Clip invoice = text(days.today(9, 2), "/home/you/Documents/Invoice-October.pdf", apps.files);
    invoice.kind = ClipKind::file;
    clips.push_back(invoice);
    clips.push_back(secret(days.at(-1, 18, 22), "sk-ant", "Anthropic API key", "sk-ant-api03-" + bullets(12) + "Xq7f",
                           apps.chrome));
    clips.push_back(text(days.at(-1, 17, 5), "Book the tea estate stay for the 14th and ask about the trekking guide.",
                         apps.notes));
    clips.push_back(link(days.at(-1, 12, 40), "https://doc.qt.io/qt-6/qclipboard.html", apps.browser));
    Clip aws = secret(days.at(-1, 10, 2), "AKIA", "AWS access key", "AKIA" + bullets(12) + "7QZP", apps.terminal);
    aws.readers.push_back({apps.phoneLink, aws.date, true});
    clips.push_back(aws);
    clips.push_back(text(days.at(-2, 16, 30), "flatpak install flathub studio.orlimont.mulvo", apps.terminal));
    clips.push_back(
        text(days.at(-2, 9, 15), "Fix the crash when the history file is empty and add a test for it", apps.vsCode));

    const std::string awsKey = "AKIADEMOEXAMPLE01";
    Clip* awsClip = firstOfKind(clips, "AWS access key");
    keys.saw(awsKey, "AWS access key", *awsClip->masked, days.launch() - std::chrono::seconds(8121600));
    awsClip->fingerprint = keys.saw(awsKey, "AWS access key", *awsClip->masked, days.at(-1, 10, 2)).fingerprint;

    Clip* stripeClip = firstOfKind(clips, "Stripe secret key");
    const std::string stripeMasked = stripeLive + bullets4 + stripeClip->masked->substr(stripeClip->masked->size() - 4);
    stripeClip->fingerprint = keys.saw("sk_demo", "Stripe secret key", stripeMasked, days.today(14, 40)).fingerprint;

    const std::string key = liveKey();
    Clip command =
        secret(days.today(16, 30),
               "curl https://api.stripe.com/v1/charges \\\n  -u " + key + ": \\\n  -d amount=2000 -d currency=usd",
               "Stripe secret key", stripeLive + bullets(16) + key.substr(key.size() - 4), apps.terminal);
    command.cleared = false;
    command.mixed = true;
    clips.insert(clips.begin(), command);

    const std::string token = jwt(days.launch());
    clips.insert(clips.begin() + 2, secret(days.today(15, 40), token, "JWT", SecretScanner::mask(token), apps.chrome));

    for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) log.add(*clip);
}

} // namespace mulvo::Demo
