#include <gtest/gtest.h>

#include "engine/builtins/AssignmentSyntax.h"
#include "engine/builtins/Detect.h"
#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;
namespace Builtins = mulvo::Builtins;

TEST(AssignmentNames, SplitIntoLowerCaseWords) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(Builtins::splitName("apiKey"), (Words{"api", "key"}));
    EXPECT_EQ(Builtins::splitName("APIKey"), (Words{"apikey"}));
    EXPECT_EQ(Builtins::splitName("DB_PASSWORD_PROD"), (Words{"db", "password", "prod"}));
    EXPECT_EQ(Builtins::splitName("my-app.secret2Key"), (Words{"my", "app", "secret2key"})); // a digit splits nothing
    EXPECT_EQ(Builtins::splitName("__"), Words{});
    // ASCII names are split a byte at a time, others a character at a time:
    // a word past ASCII after a separator leaves the words before it as they were.
    for (const std::string name :
         {"apiKey", "APIKey", "aB.cD-eF gH_iJ", "x9Y", "-Ab--", "a\r\nB", "Pass2Word!", "zZ"}) {
        Words words = Builtins::splitName(name);
        words.push_back("\xc3\xa9t\xc3\xa9");
        EXPECT_EQ(Builtins::splitName(name + "_\xc3\x89T\xc3\x89"), words) << name;
    }
}

TEST(AssignmentNames, NameTheKindOfTheirValue) {
    const std::pair<std::string, std::string> kinds[] = {
        {"DB_PASSWORD_PROD", "Password"}, {"AWS_SECRET_ACCESS_KEY", "API key"},
        {"GITHUB_TOKEN", "Token"},        {"clientSecret", "Secret"},
        {"API_KEY_2", "API key"},         {"userpassword", "Password"},
        {"aws_creds", "Credentials"},     {"signingKey", "API key"},
        {"db_pwd", "Password"},           {"oauthtoken", "Token"},
        {"STRIPE_SECRET_LIVE", "Secret"}, {"secrets", "Secret"},
    };
    for (const auto& [name, kind] : kinds) EXPECT_EQ(Builtins::secretWord(name), kind) << name;
    for (const char* name : {"PUBLISHABLE_KEY", "public_key", "pubKey", "keyboard", "TOKEN_URL", "passport", "key_id"})
        EXPECT_EQ(Builtins::secretWord(name), std::nullopt) << name;
}

// The last words are found back from the end, and a word saying public anywhere still wins.
TEST(AssignmentNames, AreSplitTheSameWayFromTheirEnd) {
    const std::pair<std::string, std::optional<std::string>> kinds[] = {
        {"db_password__", "Password"},
        {"x9Token-", "Token"},
        {"myPASSWORD", "Password"},
        {"PASSword", "Password"},
        {"rootPass.2", "Password"},
        {"PUBLIC_DB_PASSWORD", std::nullopt},
        {"pubSecretKeyProd", std::nullopt},
        {"PassWord", std::nullopt},
        {"apiTokenV", std::nullopt},
        {"._-", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : kinds) EXPECT_EQ(Builtins::secretWord(name), kind) << name;
}

TEST(AssignmentValues, RejectPathsWordsAndPlaceholders) {
    struct Case {
        std::string value;
        std::string kind;
        bool quoted;
        bool flag;
        bool accepted;
    };
    const Case cases[] = {
        {"abc123", "Password", false, false, true},                     // six, low entropy: enough for a password
        {"abc123", "API key", false, false, false},                     // other kinds need eight
        {"a1b2c3d4", "API key", false, false, true},                    // entropy exactly 3.0
        {"a1a2a3a4", "API key", false, false, false},                   // entropy 2.5
        {"k9Xw2", "Password", false, false, false},                     // five characters
        {"QwErTyUiOpAsDfGhJkLz", "Token", false, false, true},          // twenty random letters
        {"QwErTyUiOpAsDfGhJkL", "Token", false, false, false},          // nineteen
        {"QwErTyUiOp.AsDfGhJkLz", "Token", false, false, false},        // letters with a dot
        {"correcthorsebatterystaple", "Password", false, false, false}, // words
        {"90817263", "Password", false, false, true},
        {"9081726", "Password", false, false, false}, // seven digits
        {"$DB_PASS", "Password", false, false, false},
        {"/etc/k9Xw2Lq8", "Password", false, false, false},
        {"../k9Xw2Lq8", "Password", false, false, false},
        {"getKey(k9Xw)", "API key", false, false, false},
        // Blanks, paths, calls, subscripts and addresses, wherever they stand in the value.
        {"k9Xw2Lq8Zt\tm4", "Password", true, false, false},
        {"k9Xw2Lq8Zt m4", "Password", true, false, false},
        {"k9Xw2Lq8Zt:m4Rq", "Password", false, false, true},
        {"k9Xw2Lq8Zt:", "Password", false, false, true},
        {"k9Xw2:/m4Lq8Zt", "Password", false, false, true},
        {"k9Xw2Lq8Zt://m4", "Password", false, false, false},
        {"k9Xw2Lq8Zt[0]", "Password", false, false, false},
        {"k9Xw2Lq8(Zt", "Password", false, false, false},
        {"k9Xw2Lq8Zt)", "Password", false, false, false},
        {"~k9Xw2Lq8", "Password", false, false, false},
        {"\\k9Xw2Lq8", "Password", false, false, false},
        {"./k9Xw2Lq8", "Password", false, false, false},
        {".k9Xw2Lq8", "Password", false, false, true},
        // ...and after a CR or a byte beyond ASCII, which make the value's characters no longer its bytes.
        {"k9Xw2Lq8\u00e9 x", "Password", true, false, false},
        {"\u00e9k9Xw2(Lq8", "Password", false, false, false},
        {"k9Xw2Lq8\r\n(Z", "Password", false, false, false},
        {"k9Xw2Lq8\r\nZ", "Password", false, false, true},
        {"k9Xw2Lq8\u00e9", "Password", false, false, true},
        {"k9Xw 2Lq8Zt", "Password", true, false, false},
        {"cfg.db.pw1x", "Password", false, false, false}, // dotted name
        {"cfg.db.pw1x", "Password", true, false, true},   // ...unless a quoted password
        {"k9-Xw2Lq8.pem", "API key", false, true, false}, // a file name
        {"k9Xw2Lq8.KEY", "Password", true, false, false},
        {"k9Xw2.Json", "Password", true, false, false},
        {"k9Xw2Lq8_pem", "Password", false, false, true},
        {"k9Xw2Lq8.pe", "Password", true, false, true},
        {"MySecret99", "Secret", false, false, false}, // the name itself
        {"MYSECRET99", "Secret", false, false, false}, // in any case
        // A trailing '?' or '!' is no part of an identifier's letters; any other byte is.
        {"QwErTyUiOpAsDfGhJkL!", "Token", false, false, false},
        {"QwErTyUiOpAsDfGhJkL?x", "Token", false, false, true},
        {"QwErTyUiOpAsDfGhJk#", "Token", false, false, true}, // the last byte, when no '?' or '!'
        {"QwErTyUiOp_AsDf-GhJkLz", "Token", false, false, true},
        {"123456789!", "Password", false, false, true},
        // Put together as passwords are: a symbol after the first byte, or digits in both cases without a '+'.
        {"#ab1cdefg", "Token", false, false, false},
        {"ab1#cdefgh", "Token", false, false, true},
        {"Ctrl+Shift+F11", "Token", false, false, false},
        {"CtrlShiftF11", "Token", false, false, true},
        // Characters, not bytes: CR LF is one, and letters beyond ASCII are letters.
        {"k9X\r\nw2", "Password", false, false, true},
        {"k9\r\nw2", "Password", false, false, false},
        {"\u00e9t\u00e9\u00e9t\u00e9\u00e9t\u00e9\u00e9t\u00e9\u00e9t\u00e9", "Password", false, false, false},
        {"\u00e9t\u00e92024!", "Password", false, false, true},
        // Lower-cased whole: the Kelvin sign becomes 'k', and the value a file name.
        {"K9xW2lQ8.\u212Aey", "API key", false, true, false},
        {"K9xW2lQ8.\u212Aex", "API key", false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Builtins::isValue(c.value, "mysecret99", c.quoted, c.flag, c.kind), c.accepted) << c.value;
}

TEST(Assignments, FindValuesAfterNamesAndOptions) {
    struct Case {
        std::string text;
        std::string kind; // empty: nothing
        std::string id;
        std::string value;
    };
    const Case cases[] = {
        {"API_KEY=" + random32, "API key", "mulvo.assignment", random32},
        {"curl --api-key " + random32 + " https://x", "API key", "mulvo.flag", random32},
        {"tool --api-key=" + random12, "API key", "mulvo.flag", random12},
        {"DB_PASSWORD_PROD = 'hunter2abc'", "Password", "mulvo.assignment", "hunter2abc"},
        {"export AWS_SECRET_ACCESS_KEY=" + random12, "API key", "mulvo.assignment", random12},
        {"{\"apiKey\": \"" + random12 + "\"}", "API key", "mulvo.assignment", random12},
        {"GITHUB_TOKEN := " + random12, "Token", "mulvo.assignment", random12},
        {"client_secret => `" + random12 + "`", "Secret", "mulvo.assignment", random12},
        {"token ?= " + random12 + ";", "Token", "mulvo.assignment", random12},
        {"f(password: " + random12 + ")", "Password", "mulvo.assignment", random12},
        {"echo $API_KEY=" + random12, "", "", ""},                                   // a variable, not a name
        {"$dbpass = '" + random12 + "';", "Password", "mulvo.assignment", random12}, // PHP, Perl
        {"$API_KEY == \"" + random12 + "\"", "", "", ""},                            // a comparison
        {"ROOTPWD=" + random12, "Password", "mulvo.assignment", random12},
        {"smtppass: " + random12, "Password", "mulvo.assignment", random12},
        {"bypass = " + random12, "", "", ""},
        {"SECRET_KEY = 'r8&wqx!xkz@vbn^3*tyu=mlp2&hgf'", "API key", "mulvo.assignment",
         "r8&wqx!xkz@vbn^3*tyu=mlp2&hgf"},
        {"a=--api-key " + random12, "", "", ""}, // option glued to other text
        {"---api-key " + random12, "", "", ""},  // three hyphens
        {"--2fa-token " + random12, "", "", ""}, // starts with a digit
        {"STRIPE_PUBLISHABLE_KEY=" + random12, "", "", ""},
        {"token://" + random12, "", "", ""}, // an address
        {"token ? " + random12, "", "", ""},
        {"password = \"" + random12 + "\n\"", "", "", ""}, // quote closes on the next line
        {"password = abcde", "", "", ""},
        {"api_key " + random12, "", "", ""}, // no operator
    };
    for (const Case& c : cases) expectOnly(c.text, c.id, c.value, c.kind);
}

// Names in turn, more of them than are kept in mind at once, each back after
// others: every value has its own name's kind.
TEST(Assignments, KindsOfNamesInTurn) {
    const std::vector<std::pair<std::string, std::string>> names = {{"api_key", "API key"},   {"password", "Password"},
                                                                    {"token", "Token"},       {"secret", "Secret"},
                                                                    {"creds", "Credentials"}, {"db_pass", "Password"}};
    std::string text;
    std::vector<std::string> kinds;
    for (const std::size_t at : {0, 1, 0, 2, 1, 3, 4, 5, 0, 5, 2, 3}) {
        text += names[at].first + "=" + random40.substr(kinds.size(), 12) + "\n";
        kinds.push_back(names[at].second);
    }
    const auto found = scan(text);
    ASSERT_EQ(found.size(), kinds.size()) << text;
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].value, random40.substr(i, 12)) << text;
        EXPECT_EQ(found[i].kind, kinds[i]) << found[i].value;
    }
}

TEST(Assignments, CutLongUnquotedValues) {
    const std::string value = repeat("k9Xw2Lq8", 40); // 320 bytes
    const auto found = scan("secret=" + value);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value, value.substr(0, 256));
}

TEST(Assignments, ValuesThatOverlapEndWhereTheirOwnRulesSay) {
    // The option's value runs over "]" (rejected: it holds "["); the assignment's
    // value starts inside it and must still stop at "]".
    expectOnly("--token k9Xw2Lq8Zr4T[x,pw=Hq7vN2xKp9]Zt5Wq8 end", "mulvo.assignment", "Hq7vN2xKp9", "Password");
    // A query's or form's next parameter ends a value; an '&' inside one does not.
    const auto found = scan("token=k9Xw2Lq8Zr4T&pw=Hq7vN2xKp9 end");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].value, "k9Xw2Lq8Zr4T");
    EXPECT_EQ(found[1].value, "Hq7vN2xKp9");
    expectOnly("secret=k9Xw2&Lq8Zr4T end", "mulvo.assignment", "k9Xw2&Lq8Zr4T");
}

TEST(Assignments, FindValuesInEveryConfigSyntax) {
    const std::pair<std::string, std::string> cases[] = {
        // The value on the line after its key, in YAML and JSON.
        {"password:\n  Hq7vN2xKp9w\nuser: app", "Hq7vN2xKp9w"},
        {"db:\n  password: |\n    Hq7vN2xKp9w", "Hq7vN2xKp9w"},
        {"{\n  \"password\":\n    \"Hq7vN2xKp9w\",\n  \"user\": \"app\"\n}", "Hq7vN2xKp9w"},
        // Calls that define a named value, setters named for their secret, subscripts.
        {"define('DB_PASSWORD', 'Hq7vN2xKp9w');", "Hq7vN2xKp9w"},
        {"define( 'AUTH_KEY',         'q8#Lm2zRt7Kx9!Vn4Wz' );", "q8#Lm2zRt7Kx9!Vn4Wz"},
        {"os.environ.setdefault(\"API_TOKEN\", \"" + random32 + "\")", random32},
        {"props.setProperty(\"db.password\", \"Hq7vN2xKp9w\");", "Hq7vN2xKp9w"},
        {"set_secret(\"Hq7vN2xKp9wZ4\")", "Hq7vN2xKp9wZ4"},
        {"os.environ[\"DB_PASSWORD\"] = \"Hq7vN2xKp9w\"", "Hq7vN2xKp9w"},
        {"#define API_KEY \"" + random32 + "\"", random32},
        // Registry credentials keyed by "auth".
        {"{\"auths\":{\"r.example\":{\"auth\":\"dXNlcjpIcTd2TjJ4S3A5dw==\"}}}", "dXNlcjpIcTd2TjJ4S3A5dw=="},
        {"Server=db;User Id=sa;Password=Hq7vN2xKp9w;", "Hq7vN2xKp9w"},
        // XML: an element named for its secret, or named by an attribute; a name attribute with a value one.
        {"<jwtSecret>7Nj+9rQ?JU7_Lv#PAM</jwtSecret>", "7Nj+9rQ?JU7_Lv#PAM"},
        {"<CREDENTIALS>W1nter457!hxG</CREDENTIALS>", "W1nter457!hxG"},
        {"<entry key=\"redis-pass\">Dr4gon329!Pte</entry>", "Dr4gon329!Pte"},
        {"<property name=\"db.password\" value=\"Spr1ngPw9\"/>", "Spr1ngPw9"},
        {"<add key=\"MASTERKEY\" value=\"pixel!orbit!Maple9110!\" />", "pixel!orbit!Maple9110!"},
        // Lists of named values, across lines or on one.
        {"env:\n  - name: DB_PASSWORD\n    value: \"K8sEnvPw77\"", "K8sEnvPw77"},
        {"- name: API_TOKEN\n  value: k8sT0kenValue9", "k8sT0kenValue9"},
        {"{\"name\": \"SMTP_PASSWORD\", \"value\": \"Ecs7TaskPw\"}", "Ecs7TaskPw"},
        {"{\n  \"name\": \"API_TOKEN\",\n  \"value\": \"W1nter934!AQL\"\n}", "W1nter934!AQL"},
        // Declared types, string prefixes, Lisp definitions.
        {"export const SECRET_KEY: string = \"Indigo-Tundra-Nimbus2312\";", "Indigo-Tundra-Nimbus2312"},
        {"const KEY: &'static str = \"Hq7vN2xKp9w\";", "Hq7vN2xKp9w"},
        {"var apiKey string = \"Hq7vN2xKp9w\"", "Hq7vN2xKp9w"},
        {"Dim apiKey As String = \"Hq7vN2xKp9w\"", "Hq7vN2xKp9w"},
        // A type of up to three words, each up to 40 bytes.
        {"const KEY: " + std::string(40, 't') + " = \"Hq7vN2xKp9w\"", "Hq7vN2xKp9w"},
        {"const KEY: a<b> c[] d? = \"Hq7vN2xKp9w\"", "Hq7vN2xKp9w"},
        {"NSString *encryptionKey = @\"lantern.Cobalt.Velvet628#\";", "lantern.Cobalt.Velvet628#"},
        {"API_KEY = r'Hq7vN2xKp9w'", "Hq7vN2xKp9w"},
        {"(def secret-key \"IeYmZDQ3Lqm_sS9w09yyGy\")", "IeYmZDQ3Lqm_sS9w09yyGy"},
        // Values put together as passwords are, under any secret name; literal in a shell line.
        {"CLIENT_SECRET = Dr4gon750#phb", "Dr4gon750#phb"},
        {"config.client_secret = \"Tundra-Indigo-pixel3844!\"", "Tundra-Indigo-pixel3844!"},
        {"SECRET_KEY=SuperSecret2024", "SuperSecret2024"},
        {"export MASTERKEY=orbit.harbor.Quartz4089!", "orbit.harbor.Quartz4089!"},
        {"cd /srv\n \tEXPORT\t MASTERKEY=orbit.harbor.Quartz4089!", "orbit.harbor.Quartz4089!"},
        {"# env\n  MASTERKEY=orbit.harbor.Quartz4089!", "orbit.harbor.Quartz4089!"},
    };
    for (const auto& [text, value] : cases) expectOnly(text, "mulvo.assignment", value);
    for (const char* text : {
             "password:\n  other: value1234",   // the next line is a setting of its own
             "password:\nuser: Hq7vN2xKp9w",    // not indented under the key
             "passwords:\n  - Hq7vN2xKp9w",     // a list
             "KEY=\nOTHER=value1234",           // an empty value never takes the next line
             "get_password(\"Hq7vN2xKp9wZ4\")", // a getter's argument is a name
             "define('DB_PASSWORD', $pw);",
             "auth: basic",
             "<password></password>",
             "<password>\nHq7vN2xKp9w</password>", // never across a line end
             "- name: API_TOKEN\n  value:\n  next: Hq7vN2xKp9w",
             "<jwtSecret>${JWT_SECRET}</jwtSecret>",
             "<secret>Hq7vN2xKp9w</token>", // not its own closing tag
             "<property name=\"db.password\" value=\"${db.password}\"/>",
             "<add key=\"ApiKeyHeader\" value=\"X-Api-Key2\" />",
             "env:\n  - name: DB_PASSWORD\n    valueFrom:\n      secretKeyRef: {name: db, key: password}",
             "- name: PASSWORD_FILE\n  value: /run/secrets/db",
             "- name: API_TOKEN\n  value: \"\"",
             "const API_KEY: string = process.env.API_KEY;",
             "apiKey string = os.Getenv(\"API_KEY\")",
             "export const TOKEN_TTL: number = 3600;",
             "KEY: string",
             "const KEY: a b c d = \"Hq7vN2xKp9w\"",
             // A dotted value is literal only in a shell line: NAME=value first on it.
             "echo MASTERKEY=orbit.harbor.Quartz4089!",
             "export export MASTERKEY=orbit.harbor.Quartz4089!",
             "xexport MASTERKEY=orbit.harbor.Quartz4089!",
             "NSString *apiKey = @\"<your api key>\";",
             "(defvar api-key nil)",
             "key: Ctrl+Shift+F11",
             "api_key: MyService2",
             "secretKey = secretKeySpec2",
             "api_key = config.api.key2", // a dotted name in code
             "token: ${API_TOKEN:?missing}",
             "redisPass=${REDISPASS:?missing}",
         })
        expectOnly(text, "", "");
    expectOnly("const KEY: " + std::string(41, 't') + " = \"Hq7vN2xKp9w\"", "", ""); // a type's word too long
}

TEST(ColonCredentials, FindThePasswordField) {
    expectOnly("db.example.com:5432:app:appuser:Hq7vN2xKp9w", "mulvo.colon-credentials", "Hq7vN2xKp9w");
    expectOnly("*:*:*:postgres:Hq\\:7vN2xKp9w\nnext", "mulvo.colon-credentials", "Hq\\:7vN2xKp9w");
    for (const char* text : {"db:5432:app:app:app", "a:b:c:d:Hq7vN2xKp9w", "10:30:00:12:Hq7vN2xKp9w",
                             "db:5432:app:appuser:*", "db:5432:app:u:Hq7vN2xKp9w:extra"})
        expectOnly(text, "", "");
}

TEST(Assignments, ValueStartAnsweredInPlaceAsInFull) {
    // The name is "pw" at the offset given; the inline answer for `name=` must
    // be the full reader's, and the other forms fall through to it.
    namespace Setting = mulvo::Builtins::Setting;
    struct Case {
        std::string_view bytes;
        std::size_t start;
    };
    const Case cases[] = {
        {"pw=x", 0},        {"pw=>x", 0},       {"pw=", 0},     {"pw==x", 0},   {"a pw=x", 2},
        {"(def pw= x)", 5}, {"(def pw =x)", 5}, {"\tpw=x", 1},  {"pw =x", 0},   {"x.pw=x", 2},
        {"<pw>x</pw>", 1},  {"pw: x", 0},       {"'pw'=>x", 1}, {"$pw='x'", 1}, {"(setq pw \"x\")", 6},
    };
    for (const Case& test : cases) {
        const Setting::Name name{test.start, test.start + 2, false, false, test.start + 2 >= test.bytes.size()};
        const auto full = Setting::valueStart(test.bytes, name);
        const auto answered = Setting::valueStartInline(test.bytes, name);
        ASSERT_EQ(answered.has_value(), full.has_value()) << test.bytes;
        if (!full) continue;
        EXPECT_EQ(answered->valueFrom, full->valueFrom) << test.bytes;
        EXPECT_EQ(answered->colon, full->colon) << test.bytes;
        EXPECT_EQ(answered->quotedOnly, full->quotedOnly) << test.bytes;
        EXPECT_EQ(answered->element, full->element) << test.bytes;
    }
}
