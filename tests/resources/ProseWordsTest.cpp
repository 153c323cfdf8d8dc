// Passwords announced in prose, in the languages whose words come from the
// system's translation catalogues (tools/rules/prose-words.toml), through the
// whole shipped rule set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ShippedRules.h"

namespace mulvo {
namespace {

std::vector<std::string> values(std::string_view text) {
    std::vector<std::string> out;
    for (const SecretMatch& match : shipped::scanner().scan(text)) out.push_back(match.value);
    return out;
}

TEST(ProseWords, PasswordsInEveryLanguage) {
    struct Case {
        std::string text;
        std::string secret; // empty: nothing is reported
    };
    const Case cases[] = {
        // A connector, a colon, or the word glued to what follows.
        {"Das Passwort für den Server lautet Sonn3nschein!", "Sonn3nschein!"},
        {"Salasana: RsRQ3oxpPE", "RsRQ3oxpPE"},
        {"salasana on Tr0ub4dor121#hie", "Tr0ub4dor121#hie"},
        {"lösenordet är cqSK^IKhGh1GlP", "cqSK^IKhGh1GlP"},
        {"adgangskoden er elXhPyZ5VclDCA", "elXhPyZ5VclDCA"},
        {"hasło to W1nter351%rua", "W1nter351%rua"},
        {"parola este 5tA%3Adi1BJQ8fUa", "5tA%3Adi1BJQ8fUa"},
        {"Kata sandi: Velvet!Zephyr!Cobalt3014", "Velvet!Zephyr!Cobalt3014"},
        {"kata sandinya I!Fz4_8Jgh3M", "I!Fz4_8Jgh3M"},
        {"mật khẩu là M0nkey041#yoV", "M0nkey041#yoV"},
        {"ο κωδικός είναι Sunsh1ne258&TEL", "Sunsh1ne258&TEL"},
        {"הסיסמה היא harbor!meadow!Nimbus689!", "harbor!meadow!Nimbus689!"},
        {"كلمة المرور هي Maple-Velvet-Indigo34!", "Maple-Velvet-Indigo34!"},
        {"पासवर्ड: b6p5#iso5C1P", "b6p5#iso5C1P"},
        {"Пароль от сервера: Zvezda2024!", "Zvezda2024!"},
        {"รหัสผ่านคือharbor_Quartz_Cobalt8429$", "harbor_Quartz_Cobalt8429$"},
        {"服务器密码是 Shanghai2024a", "Shanghai2024a"},
        {"パスワードは Sakura2024x です", "Sakura2024x"},
        {"비밀번호는 Prd3hAU9jjgr6 입니다", "Prd3hAU9jjgr6"},
        {"The PIN for the card is 4821", "4821"},
        // In capitals, as a heading or a shouted note writes them.
        {"ПАРОЛЬ ОТ СЕРВЕРА: Zvezda2024!", "Zvezda2024!"},
        {"HASŁO: W1nter351%rua", "W1nter351%rua"},
        {"CONTRASEÑA: 5tA%3Adi1BJQ8fUa", "5tA%3Adi1BJQ8fUa"},
        // Password rules and questions in the same languages.
        {"Das Passwort muss mindestens 12 Zeichen lang sein.", ""},
        {"Salasanan on oltava vähintään 12 merkkiä pitkä.", ""},
        {"La contraseña debe tener al menos 8 caracteres.", ""},
        {"Пароль должен содержать не менее 8 символов.", ""},
        {"密码长度至少为 8 位。", ""},
        {"パスワードは8文字以上にしてください。", ""},
        {"비밀번호는 8자 이상이어야 합니다.", ""},
        {"รหัสผ่านต้องมีอย่างน้อย 8 ตัวอักษร", ""},
        {"pin: 3.2.1", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = values(c.text);
        if (c.secret.empty()) {
            EXPECT_TRUE(found.empty()) << c.text << " gave " << found.front();
        } else {
            EXPECT_EQ(found, std::vector<std::string>{c.secret}) << c.text;
        }
    }
}

} // namespace
} // namespace mulvo
