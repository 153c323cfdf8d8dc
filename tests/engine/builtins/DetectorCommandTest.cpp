#include <gtest/gtest.h>

#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

struct CommandCase {
    std::string text;
    std::string id; // empty: nothing found
    std::string value;
};

void expectEach(std::initializer_list<CommandCase> cases) {
    for (const CommandCase& c : cases) expectOnly(c.text, c.id, c.value);
}

} // namespace

TEST(CommandArguments, OptionsNamedForASecret) {
    expectEach({
        {"tool login --password Tr0ub4dor3x --host db", "mulvo.flag", "Tr0ub4dor3x"},
        {"tool login --password Vault2024.KDBY", "mulvo.flag", "Vault2024.KDBY"},
        {"tool --password=Tr0ub4dor3x", "mulvo.flag", "Tr0ub4dor3x"},
        {"tool --db-pass \"kq8#Lm2zRt\" now", "mulvo.flag", "kq8#Lm2zRt"},
        {"tool --passphrase='horse-Battery9!'", "mulvo.flag", "horse-Battery9!"},
        {"keytool -list -storepass St0reP4ss", "mulvo.flag", "St0reP4ss"}, // one hyphen, long name
        {"tool --auth " + random32, "mulvo.flag", random32},
        {"tool --client-secret " + random32 + " run", "mulvo.flag", random32},
        // Wherever the command is written.
        {"- run: tool --token " + random32, "mulvo.flag", random32},
        {"# tool --password Tr0ub4dor3x", "mulvo.flag", "Tr0ub4dor3x"},
        {"RUN tool --password Tr0ub4dor3x", "mulvo.flag", "Tr0ub4dor3x"},
        {"\t@tool --password Tr0ub4dor3x", "mulvo.flag", "Tr0ub4dor3x"},
        {"1. `tool --password Tr0ub4dor3x`", "mulvo.flag", "Tr0ub4dor3x"},
        {"tool \\\n  --password Tr0ub4dor3x", "mulvo.flag", "Tr0ub4dor3x"},
    });
}

TEST(CommandArguments, ShapesOfAnyTool) {
    expectEach({
        // -p beside a user, apart or glued.
        {"tool -u admin -p Adm1nPw77 connect", "mulvo.command", "Adm1nPw77"},
        {"tool -uadmin -pAdm1nPw77 connect", "mulvo.command", "Adm1nPw77"},
        {"tool --user admin -P Adm1nPw77", "mulvo.command", "Adm1nPw77"},
        // user:password after an option that names a user.
        {"tool --auth alice:S3cretPw9 https://x", "mulvo.command", "S3cretPw9"},
        {"tool -U 'CORP\\admin%Rpc5lientPw' dc01", "mulvo.command", "Rpc5lientPw"},
        {"tool //nas/share -U backup%Smb4Share", "mulvo.command", "Smb4Share"},
        {"tool -U 'ci-bot%%U4a*B#-LgF%'", "mulvo.command", "%U4a*B#-LgF%"},
        // Windows-style options: named for a password, or /p: beside /u:.
        {"tool /u:farah '/p:harbor!Velvet!pixel7188' /v:10.1.1.4", "mulvo.flag", "harbor!Velvet!pixel7188"},
        {"tool /add:server01 /user:CORP\\svc /pass:Cmdk3yPw", "mulvo.flag", "Cmdk3yPw"},
        {"tool /password:Hq7v&N2xKp9 /server:db", "mulvo.assignment", "Hq7v&N2xKp9"}, // read as a setting too
        // A password written with its scheme; literal text given to an option named for a secret.
        {"tool sign -passin pass:Pkcs12Exp0rt", "mulvo.command", "Pkcs12Exp0rt"},
        {"tool decrypt -in f.enc PASS:Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"}, // a word of its own
        {"tool decrypt Password:Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        {"tool --secret 'literal:M0nkey741&CWh'", "mulvo.command", "M0nkey741&CWh"},
        {"tool --password-source plain:orbit.Cobalt.Maple1315# --user priya", "mulvo.command",
         "orbit.Cobalt.Maple1315#"},
        {"tool --api-key value:Kx8Lq2Vn9Wz4Rt", "mulvo.command", "Kx8Lq2Vn9Wz4Rt"},
        {"tool env add deploy-key 'S3cure656&sIi' production", "mulvo.command", "S3cure656&sIi"},
        // Subcommands that store a secret.
        {"tool secret set DEPLOY_KEY --body \"Qm9vbGVhbjEy\"", "mulvo.command", "Qm9vbGVhbjEy"},
        {"tool variable set API_SECRET Kx8Lq2Vn9Wz4", "mulvo.command", "Kx8Lq2Vn9Wz4"},
        {"tool secrets:set STRIPE=sk9Q2x8LmN4v", "mulvo.command", "sk9Q2x8LmN4v"},
        {"tool create-secret --name n --secret-string 'Zq8mK2xP9v'", "mulvo.command", "Zq8mK2xP9v"},
        // A secret piped into a command that stores or reads it.
        {"echo -n 'Pz8Kq2Lm9Vx' | tool secrets create db-pass --data-file=-", "mulvo.command", "Pz8Kq2Lm9Vx"},
        {"printf '%s' Rg7Tq2Kx9 | tool login --password-stdin", "mulvo.command", "Rg7Tq2Kx9"},
        // A password named before it: new passwords, config commands.
        {"tool -u root password N3wR00tPw", "mulvo.command", "N3wR00tPw"},
        {"tool CONFIG SET requirepass \"C0nfigSetPw\"", "mulvo.command", "C0nfigSetPw"},
        {"machine example.org login bob password Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        // ... in whatever form a name says password: glued, a qualifier after it, upper case after lower.
        {"tool config DbPass Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        {"tool config ROOT_PASSPHRASE_OLD Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        {"tool config adminPASSWD Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        // ... after words and commands that hold "pw" or "pass" and name none.
        {"tool config pw-less DbPass Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
        {"echo pass; tool 'pw' --pw-file x config up DbPass Hq7vN2xKp9w", "mulvo.command", "Hq7vN2xKp9w"},
    });
}

TEST(CommandArguments, ShapesOfShortOptionsPipesAndNewPasswords) {
    expectEach({
        // A password-shaped value of a short option that gives passwords, glued or quoted whole.
        {"tool a '-pQu1ck920!HvS' -mhe=on archive.7z docs/", "mulvo.command", "Qu1ck920!HvS"},
        {"tool a -pl91EfX1BCc0JD -mhe=on archive.7z", "mulvo.command", "l91EfX1BCc0JD"},
        {"tool -u chen '-p#4hvfykeeH=BzG*Q*' -h db", "mulvo.command", "#4hvfykeeH=BzG*Q*"}, // "=" inside
        {"tool -P 'walrus!falcon!cactus7249$' backup.zip", "mulvo.command", "walrus!falcon!cactus7249$"},
        {"RUN tool -h mq.lan -a 8U%EfXw^fdjs@2 PING", "mulvo.command", "8U%EfXw^fdjs@2"},
        {"tool -p -f ~/.ssh/id_ed25519 -N cactus-glacier-Tundra1694", "mulvo.command", "cactus-glacier-Tundra1694"},
        // Piped or given as a here-string to a command that stores it; behind a prompt or a build step.
        {"printf %Oc1Nt0cwFay3 | secret-tool store --label=deploy service ci", "mulvo.command", "%Oc1Nt0cwFay3"},
        {"printf '%s' \"s%yc4Zw0ADlNt*j\" | tool secret put API_KEY", "mulvo.command", "s%yc4Zw0ADlNt*j"},
        {"# echo tjSOGXen0yz7YAlog | tool secret set DEPLOY_TOKEN", "mulvo.command", "tjSOGXen0yz7YAlog"},
        {"tool vault store api-key <<< 'thGpk*0ess+c'", "mulvo.command", "thGpk*0ess+c"},
        // Subcommand words in any case.
        {"echo 'Rw7Lp2Kx9Mv' | tool Secrets CREATE db-pass", "mulvo.command", "Rw7Lp2Kx9Mv"},
        {"tool SECRET Set deploy Qm9vbGVhbjEy9", "mulvo.command", "Qm9vbGVhbjEy9"},
        // A new password given to an account command after its user.
        {"  - run: tool add_user app harborNimbusVelvet7630", "mulvo.command", "harborNimbusVelvet7630"},
        {"net user dmitri Qu1ck506%VDz /add", "mulvo.command", "Qu1ck506%VDz"},
        {"htpasswd -b /etc/nginx/.htpasswd chen 'W1nter947&Dbu'", "mulvo.command", "W1nter947&Dbu"},
        {"tool change_password hana zZvVBPu^fZXvjfrq", "mulvo.command", "zZvVBPu^fZXvjfrq"},
    });
    for (const char* text : {
             "mkdir -p build/out2 && tool -p Python3.11",
             "ssh -p 2222 -N deploy@host1.lan",
             "tool -p my-project-2024 -a all",
             "git commit -a -m 'Fix #123'",
             "useradd -m -s /bin/bash deploy2",
             "htpasswd -c .htpasswd admin",
             "tool add_user app --tags administrator",
         })
        expectOnly(text, "", "");
}

TEST(CommandArguments, LookAlikesAreNoSecrets) {
    for (const char* text : {
             "ssh -i ~/.ssh/id_ed25519 -p 2222 deploy@bastion",
             "docker run -p 8080:80 -u 1000:1000 nginx",
             "mysql -u root -p shop",
             "tool -u alice -p ./profile.json",
             "tool --key-file ~/.ssh/id_rsa --keyfile k --password-file /run/pw",
             "tool --key path.pem",
             "tool --password Vault2024.KDBX", // a file, in any case
             "tool --ssh-key ~/.ssh/id_ed25519",
             "tool --key-id 3AA5C34371567BD2",
             "gpg --default-key 0x3AA5C34371567BD2 --sign notes.txt",
             "tool --token-type bearer --token-file /run/token",
             "tool --password $DB_PASS --secret \"${SECRET}\" --token %TOKEN%",
             "tool --password \"$(cat pw)\" --token `cat t`",
             "tool --token <your-token>",
             "tool --no-password --user admin db-2024",
             "tool --auth-type basic --auth oauth2 --credentials ~/.aws/credentials",
             "tool create secret generic app-secret-2024 --from-file=./creds",
             "tool secret set DEPLOY_KEY < key.txt",
             "tool secret set --name db-pass --file pw.txt",
             "tool create secret generic db --from-literal=username=admin",
             "passwd alice2",
             "pass show work/email",
             "echo 'set the password in the vault'",
             "cat token.txt | tool login -u ci --password-stdin",
             "echo Rw7Lp2Kx9Mv | tool secrets list", // a noun without a verb
             "echo Rw7Lp2Kx9Mv | grep -c x",
             "git push -u origin feature/token-refresh",
             "tool -u admin -P 8443 run",
             "tool -u admin -Pversion=1.2.3 build", // a property
             "tool /u:farah /p:$RDP_PASS /v:host",
             "tool /u:farah /v:host /size:1920x1080 /cert:ignore",
             "tool C:\\src D:\\dst /mir /log:C:\\logs\\copy2.log",
             "tool /key:C:\\keys\\license.key",
             "tool /p:Hq7vN2xKp9 /v:host", // /p: without a user is any option
             "tool --secret file:/run/secrets/api --token env:API_TOKEN",
             "tool --format 'text:Build42Done!'", // literal text for an option that names no secret
             "echo text:Hello2World!",
             "tool env create -f environment.yml",
             "tool env add NODE_ENV production",
             "tool -U 'backup%d' -c ls",
         })
        expectOnly(text, "", "");
}
