#!/usr/bin/env python3
"""The detection measuring corpus: secrets and look-alikes, made up from a fixed seed.

Every item is a dict: id, class, secret (bool), form ("line" or "multi"),
text, and for secrets the byte spans [start, end) of the secret parts in the
UTF-8 text. A finding found the secret when it covers every span. The random
bodies come from the seeded generator: none is a credential.

    bench/detection_corpus.py [--write DIR]   (default: a summary on stdout)
"""
import argparse
import base64
import binascii
import hashlib
import collections
import json
import os
import random
import string
import sys

SEED = 64
OPEN, CLOSE = "\x01", "\x02"  # mark a secret while an item is written

B62 = string.ascii_letters + string.digits
B64URL = B62 + "-_"
B64 = B62 + "+/"
HEX = "0123456789abcdef"


def S(value):
    """Marks value as a secret part of the text."""
    return OPEN + value + CLOSE


class Corpus:
    def __init__(self, seed=SEED):
        self.r = random.Random(seed)
        self.items = []

    # ---- random material -------------------------------------------------
    def pick(self, seq):
        return self.r.choice(seq)

    def chars(self, alphabet, n):
        return "".join(self.r.choice(alphabet) for _ in range(n))

    def b62(self, n):
        # Random bodies of this length hold a digit, a lower and an upper letter.
        while True:
            s = self.chars(B62, n)
            if n < 12 or (any(c.isdigit() for c in s) and any(c.islower() for c in s) and any(c.isupper() for c in s)):
                return s

    def hexs(self, n):
        return self.chars(HEX, n)

    def b64url(self, n):
        return self.chars(B64URL, n)

    def b64bytes(self, n):
        return base64.b64encode(bytes(self.r.getrandbits(8) for _ in range(n))).decode()

    def password(self):
        kind = self.r.randrange(5)
        if kind == 0:
            return self.chars(B62 + "!#%*+-=?@^_", self.r.randint(12, 24))
        if kind == 1:
            words = ["Velvet", "harbor", "Quartz", "lantern", "Maple", "orbit", "Cobalt", "falcon", "Tundra", "ember",
                     "Saffron", "glacier", "Pepper", "meadow", "Zephyr", "cactus", "Nimbus", "walrus", "Indigo", "pixel"]
            sep = self.pick(["-", "_", ".", "", "!"])
            return sep.join(self.r.sample(words, 3)) + str(self.r.randint(10, 9999)) + self.pick(["", "!", "#", "$"])
        if kind == 2:
            return self.b62(self.r.randint(16, 32))
        if kind == 3:
            return self.pick(["Tr0ub4dor", "Pa55", "S3cure", "M0nkey", "Dr4gon", "Sunsh1ne", "W1nter", "Qu1ck"]) + \
                self.chars(string.digits, 3) + self.pick(["!", "@", "#", "&", "%"]) + self.chars(string.ascii_letters, 3)
        return self.chars(string.ascii_letters + string.digits + "@#%^&*", self.r.randint(10, 18))

    def token(self):
        kind = self.r.randrange(4)
        if kind == 0:
            return self.b62(self.r.randint(32, 48))
        if kind == 1:
            return self.hexs(self.pick([32, 40, 64]))
        if kind == 2:
            return self.pick(["tk", "ak", "sk", "pat", "at", "key"]) + self.pick(["_", "-"]) + self.b62(self.r.randint(28, 44))
        return self.b64url(self.r.randint(36, 56))

    def secret(self):
        return self.password() if self.r.random() < 0.5 else self.token()

    def user(self):
        return self.pick(["admin", "deploy", "ana", "bjorn", "chen", "dmitri", "eva", "farah", "gus", "hana", "ivo",
                          "jules", "kofi", "lena", "mateo", "nadia", "oskar", "priya", "quinn", "rosa", "svc_build",
                          "ci-bot", "app", "backup", "reporter"])

    def host(self):
        return self.pick(["db.internal", "10.0.3.17", "pg-main.example.net", "cache01.lan", "mq.prod.corp",
                          "build.acme.test", "localhost", "192.168.1.40", "api.staging.io", "nas.home.arpa",
                          "sql-eu-2.cloudhost.test", "mongo-a.cluster.local"])

    def dbname(self):
        return self.pick(["orders", "billing", "wiki", "metrics", "app_prod", "inventory", "crm", "auth"])

    def uuid(self):
        h = self.hexs(32)
        return f"{h[:8]}-{h[8:12]}-4{h[13:16]}-{self.pick('89ab')}{h[17:20]}-{h[20:]}"

    # ---- items -------------------------------------------------------------
    def add(self, cls, secret, text):
        spans = []
        out = []
        pos = 0
        start = None
        for ch in text:
            if ch == OPEN:
                start = pos
            elif ch == CLOSE:
                spans.append([start, pos])
            else:
                out.append(ch)
                pos += len(ch.encode())
        plain = "".join(out)
        assert bool(spans) == secret, (cls, text)
        form = "multi" if "\n" in plain.strip("\n") else "line"
        self.items.append({"id": len(self.items), "class": cls, "secret": secret, "form": form, "text": plain,
                           "spans": spans})

    def many(self, n, cls, secret, make):
        for _ in range(n):
            self.add(cls, secret, make())


# ---------------------------------------------------------------------------
# Commands
TOOLS = ["dbctl", "quarry", "nimbus", "ferret", "tern", "orbitctl", "lumen", "hawser", "pylon", "sextant", "corvid",
         "brine", "gantry", "kiln", "mortar", "paddock", "relay-cli", "skiff", "tallow", "umbra", "vesper", "wick",
         "yarrow", "zinc", "mysql", "psql", "redis-cli", "mongosh", "curl", "wget", "docker", "podman", "helm",
         "terraform", "ansible-playbook", "rclone", "restic", "borg", "influx", "clickhouse-client", "sqlcmd",
         "lftp", "smbclient", "ldapsearch", "mosquitto_pub", "nats", "vault", "consul", "nomad", "argocd", "jfrog",
         "twine", "gem", "cargo", "npm", "dotnet", "mvn", "gradle", "az", "aws", "gcloud", "doctl", "linode-cli",
         "openstack", "s3cmd", "minio-client", "kcat", "rabbitmqadmin", "cqlsh", "pgcli", "sqlplus", "isql"]

PASSWORD_OPTS = ["--password", "--passwd", "--pass", "--pw", "--passphrase", "--db-password", "--admin-password",
                 "--root-password", "--registry-password", "--user-password", "--master-password", "--bind-password",
                 "--smtp-pass", "--proxy-pass", "-password", "-passwd", "--pwd", "--login-password", "--ssh-pass"]
TOKEN_OPTS = ["--token", "--api-token", "--auth-token", "--access-token", "--api-key", "--apikey", "--secret",
              "--client-secret", "--secret-key", "--app-secret", "--credential", "--credentials", "--auth",
              "--bearer", "--refresh-token", "--deploy-key", "--license-key", "--webhook-secret", "--signing-secret",
              "--private-token", "--session-token", "--key", "-token", "-apikey", "--access-key-secret",
              "--oauth-token", "--bot-token"]
ARGS = ["", " --verbose", " -q", " --region eu-west-1", " --host {host}", " -o json", " --timeout 30", " --dry-run"]


URL_SAFE = str.maketrans({ch: "x" for ch in "!#$%&*+=?@^/:;"})


class Commands:
    def __init__(self, c):
        self.c = c
        self.bare = False  # no prompt or list around the command (inside a script)

    def q(self, value, before=""):
        """An argument as a shell takes it: quoted when the value holds shell syntax."""
        if any(ch in value for ch in " &;|<>()$`!*?#~{}[]\\\"'"):
            return "'" + before + S(value) + "'"
        return before + S(value)

    def dq(self, value):
        """A value in double quotes, or in single ones where a shell would expand it."""
        return "'" + S(value) + "'" if any(ch in value for ch in "$`\\!\"") else '"' + S(value) + '"'

    def tail(self):
        return self.c.pick(ARGS).format(host=self.c.host())

    def wrap(self, cmd):
        """A command as it is copied: at a prompt, in a list item, a comment or a build step."""
        form = self.c.r.randrange(10)
        if self.bare:
            return cmd
        if form == 0:
            return "$ " + cmd
        if form == 1:
            return "- run `" + cmd + "`"
        if form == 2:
            return "# " + cmd
        if form == 3:
            return "RUN " + cmd
        if form == 4:
            return "  - run: " + cmd
        if form == 5:
            return "sudo " + cmd
        return cmd

    def option(self):
        c = self.c
        tool = c.pick(TOOLS)
        if c.r.random() < 0.45:
            opt, value = c.pick(PASSWORD_OPTS), c.password()
        else:
            opt, value = c.pick(TOKEN_OPTS), c.token()
        q = c.pick(["", "", "'", '"'])
        if not q and self.q(value) != S(value):
            q = "'"
        glue = c.pick([" ", "=", " ", "="])
        cmd = f"{tool} {c.pick(['login', 'connect', 'push', 'sync', 'deploy', 'query', 'backup', 'auth', 'run', ''])}"
        cmd = cmd.rstrip() + f" --user {c.user()}" * (c.r.random() < 0.4)
        return self.wrap(f"{cmd} {opt}{glue}{q}{S(value)}{q}{self.tail()}")

    def short_option(self):
        c = self.c
        value = c.password()
        form = c.r.randrange(7)
        if form == 0:
            return self.wrap(f"{c.pick(['mysql', 'mysqldump', 'mariadb', 'mysqladmin'])} -u {c.user()} {self.q(value, '-p')} -h {c.host()} {c.dbname()}")
        if form == 1:
            return self.wrap(f"sshpass -p {self.q(value)} ssh {c.user()}@{c.host()}")
        if form == 2:
            return self.wrap(f"redis-cli -h {c.host()} -a {self.q(value)} PING")
        if form == 3:
            return self.wrap(f"sqlcmd -S {c.host()} -U {c.user()} -P {self.q(value)} -Q \"SELECT 1\"")
        if form == 4:
            return self.wrap(f"{c.pick(['docker', 'podman', 'buildah', 'skopeo'])} login -u {c.user()} -p {self.q(value)} registry.{c.host()}")
        if form == 5:
            return self.wrap(f"{c.pick(['zip', 'unzip'])} -P {self.q(value)} backup.zip notes.txt")
        return self.wrap(f"7z a {self.q(value, '-p')} -mhe=on archive.7z docs/")

    def user_password(self):
        c = self.c
        u, p = c.user(), c.password().replace("@", "#").replace(":", "!")
        form = c.r.randrange(9)
        if form == 0:
            return self.wrap(f"curl -u {self.q(p, u + ':')} https://{c.host()}/api/v2/items")
        if form == 1:
            return self.wrap(f"curl --user '{u}:{S(p)}' -X POST https://{c.host()}/hooks")
        if form == 2:
            return self.wrap(f"http -a {self.q(p, u + ':')} GET {c.host()}/status")
        if form == 3:
            return self.wrap(f"smbclient //{c.host()}/share -U {self.q(p, u + '%')}")
        if form == 4:
            return self.wrap(f"{c.pick(TOOLS)} --basic-auth {self.q(p, u + ':')} --url https://{c.host()}")
        if form == 5:
            return self.wrap(f"git clone https://{u}:{S(p.translate(URL_SAFE))}@{c.host()}/team/repo.git")
        if form == 6:
            return self.wrap(f"lftp -u {self.q(p, u + ',')} sftp://{c.host()}")
        if form == 7:
            return self.wrap(f"xfreerdp /u:{u} {self.q(p, '/p:')} /v:{c.host()}")
        return self.wrap(f"{c.pick(TOOLS)} /user:{u} {self.q(p, c.pick(['/password:', '/pass:', '/pwd:']))} /server:{c.host()}")

    def scheme_inline(self):
        c = self.c
        p = c.password()
        form = c.r.randrange(7)
        if form == 0:
            return self.wrap(f"openssl pkcs12 -export -in cert.pem -inkey key.pem -out bundle.p12 -passout {self.q(p, 'pass:')}")
        if form == 1:
            return self.wrap(f"openssl rsa -in enc.key -out plain.key -passin {self.q(p, 'pass:')}")
        if form == 2:
            return self.wrap(f"kubectl create secret generic {c.dbname()}-creds --from-literal={self.q(p, 'password=')}")
        if form == 3:
            return self.wrap(f"{c.pick(TOOLS)} --password-source {self.q(p, 'plain:')} --user {c.user()}")
        if form == 4:
            return self.wrap(f"openssl enc -aes-256-cbc -pbkdf2 -in notes.txt -out notes.enc -k {self.q(p)}")
        if form == 5:
            return self.wrap(f"{c.pick(TOOLS)} --secret {self.q(p, 'literal:')}")
        return self.wrap(f"{c.pick(TOOLS)} --{c.pick(['api-key', 'token', 'passphrase'])} {self.q(p, c.pick(['text:', 'value:', 'plain:']))}")

    def store(self):
        c = self.c
        v = c.secret()
        name = c.pick(["DB_PASSWORD", "API_TOKEN", "STRIPE_KEY", "SMTP_PASS", "deploy-key", "signing_secret", "SESSION_SECRET"])
        form = c.r.randrange(12)
        tool = c.pick(["orbit", "tern", "quill", "skiff", "gantry", "fly", "railway", "doppler", "infisical", "netlify",
                       "vercel", "heroku", "render", "wrangler", "glab", "gh", "tea", "dokku"])
        if form == 0:
            return self.wrap(f"{tool} secret set {name} {self.q(v)}")
        if form == 1:
            return self.wrap(f"{tool} secrets set {self.q(v, name + '=')}")
        if form == 2:
            return self.wrap(f"{tool} variable set {name} --value {self.q(v)}")
        if form == 3:
            return self.wrap(f"{tool} credential add {name.lower()} {self.q(v)}")
        if form == 4:
            return self.wrap(f"{tool} config:set {self.q(v, name + '=')} --app web")
        if form == 5:
            return self.wrap(f"vault kv put secret/{c.dbname()} {self.q(v, 'password=')}")
        if form == 6:
            return self.wrap(f"aws ssm put-parameter --name /{c.dbname()}/{name.lower()} --type SecureString --value '{S(v)}'")
        if form == 7:
            return self.wrap(f"az keyvault secret set --vault-name kv-{c.dbname()} --name {name.lower().replace('_', '-')} --value {self.q(v)}")
        if form == 8:
            return self.wrap(f"{tool} secret create {name.lower()} --data {self.q(v)}")
        if form == 9:
            return self.wrap(f"{tool} env add {name} {self.q(v)} production")
        if form == 10:
            return self.wrap(f"{tool} password put {c.user()} {self.q(v)}")
        return self.wrap(f"{tool} secret put {name} --body {self.dq(v)}")

    def piped(self):
        c = self.c
        v = c.secret()
        src = c.pick([f"echo {self.q(v)}", f"echo -n '{S(v)}'", f"printf '%s' {self.dq(v)}", f"printf {self.q(v)}"])
        form = c.r.randrange(7)
        if form == 0:
            return self.wrap(f"{src} | docker login --username {c.user()} --password-stdin ghcr.io")
        if form == 1:
            return self.wrap(f"{src} | gh secret set DEPLOY_TOKEN")
        if form == 2:
            return self.wrap(f"{src} | podman secret create db_pass -")
        if form == 3:
            return self.wrap(f"{src} | wrangler secret put API_KEY")
        if form == 4:
            return self.wrap(f"{src} | {c.pick(['orbit', 'tern', 'skiff'])} secrets add token --stdin")
        if form == 5:
            return self.wrap(f"{c.pick(TOOLS)} vault store api-key <<< {self.q(v)}")
        return self.wrap(f"{src} | secret-tool store --label=deploy service ci key token")

    def new_password(self):
        c = self.c
        p = c.password()
        u = c.user()
        form = c.r.randrange(12)
        if form == 0:
            return self.wrap(f"echo '{u}:{S(p)}' | chpasswd")
        if form == 1:
            return self.wrap(f"htpasswd -b /etc/nginx/.htpasswd {u} {self.q(p)}")
        if form == 2:
            return self.wrap(f"htpasswd -nbB {u} {self.q(p)}")
        if form == 3:
            return self.wrap(f"ssh-keygen -p -f ~/.ssh/id_ed25519 -N {self.q(p)}")
        if form == 4:
            return self.wrap(f"keytool -genkeypair -alias app -keystore app.jks -storepass {self.q(p)} -keyalg RSA")
        if form == 5:
            return self.wrap(f"rabbitmqctl add_user {u} {self.q(p)}")
        if form == 6:
            return self.wrap(f"rabbitmqctl change_password {u} {self.q(p)}")
        if form == 7:
            return self.wrap(f"net user {u} {self.q(p)} /add")
        if form == 8:
            return self.wrap(f"mysqladmin -u root password {self.q(p)}")
        if form == 9:
            return self.wrap(f"ldappasswd -x -D cn=admin,dc=corp -W -s {self.q(p)} uid={u},ou=people,dc=corp")
        if form == 10:
            return self.wrap(f"{c.pick(['pwtool', 'acctl', 'userctl', 'idm'])} user create {u} --new-password {self.q(p)}")
        return self.wrap(f"psql -c \"ALTER USER {u} WITH PASSWORD '{S(p)}'\"")

    def script(self):
        """A whole shell script or CI file with one of the commands above in it."""
        c = self.c
        self.bare = True
        line = self.pick_secret_command()
        self.bare = False
        before = c.r.sample(ORDINARY_COMMANDS, 3)
        after = c.r.sample(ORDINARY_COMMANDS, 2)
        fmt = c.r.randrange(3)
        if fmt == 0:
            body = ["#!/usr/bin/env bash", "set -euo pipefail", *[b.format(h=c.host()) for b in before], line,
                    *[a.format(h=c.host()) for a in after]]
        elif fmt == 1:
            body = ["jobs:", "  deploy:", "    runs-on: ubuntu-latest", "    steps:", "      - uses: actions/checkout@v4",
                    "      - run: " + before[0].format(h=c.host()), "      - run: " + line,
                    "      - run: " + after[0].format(h=c.host())]
        else:
            body = ["deploy:", "\t" + before[0].format(h=c.host()), "\t" + line, "\t" + after[0].format(h=c.host())]
        return "\n".join(body) + "\n"

    def pick_secret_command(self):
        return self.c.pick([self.option, self.short_option, self.user_password, self.store, self.new_password,
                            self.piped])()


ORDINARY_COMMANDS = [
    "git status", "git log --oneline -n 20", "git commit -m \"Fix the parser for nested lists\"",
    "ls -la /var/log", "docker compose up -d", "kubectl get pods -n staging", "ssh deploy@{h}",
    "make -j8", "cmake --build build", "pip install -r requirements.txt", "npm ci", "cargo build --release",
    "systemctl restart nginx", "journalctl -u app --since today", "tar czf backup.tgz /srv/data",
    "rsync -av ./dist/ {h}:/srv/www/", "grep -rn \"TODO\" src/", "find . -name '*.pyc' -delete",
    "curl -fsSL https://{h}/install.sh -o install.sh", "psql -h {h} -U reporter -d metrics -c 'select 1'",
    "helm upgrade --install web ./chart -f values.yaml", "terraform plan -out tf.plan", "go test ./...",
    "du -sh * | sort -h", "chmod 600 ~/.ssh/id_ed25519", "scp report.pdf {h}:/tmp/", "ping -c 3 {h}",
    "openssl x509 -in cert.pem -noout -text", "ansible-playbook site.yml -i inventory/prod --check",
    "aws s3 ls s3://backups-2024/", "gpg --list-keys", "crontab -l", "df -h", "uname -a", "history | tail",
]


def command_lookalikes(c):
    """Commands that name a password or key but carry none."""
    u, h = c.user(), c.host()
    forms = [
        f"mysql -u {u} -p -h {h} {c.dbname()}",
        f"psql \"host={h} user={u} dbname={c.dbname()} sslmode=require\"",
        f"docker login -u {u} --password-stdin < ~/.config/registry/token",
        f"ssh -i ~/.ssh/id_{c.pick(['rsa', 'ed25519', 'ecdsa'])} {u}@{h}",
        f"{c.pick(TOOLS)} --key-file ~/.config/{c.pick(TOOLS)}/key.pem --host {h}",
        f"{c.pick(TOOLS)} --key ./certs/client.key --cert ./certs/client.crt",
        f"{c.pick(TOOLS)} --api-key-id {c.r.randint(1000, 99999)} --region eu-west-1",
        f"{c.pick(TOOLS)} --token-file /run/secrets/{c.dbname()}_token",
        f"{c.pick(TOOLS)} --password-file=/etc/{c.dbname()}/pass.txt",
        f"{c.pick(TOOLS)} --token \"$API_TOKEN\" --verbose",
        f"{c.pick(TOOLS)} --password=\"${{DB_PASSWORD}}\"",
        f"{c.pick(TOOLS)} --secret \"$(pass show {c.dbname()}/api)\"",
        f"{c.pick(TOOLS)} login --token $(cat ~/.{c.dbname()}-token)",
        f"openssl rsa -in enc.key -out plain.key -passin env:KEY_PASSPHRASE",
        f"openssl pkcs12 -in bundle.p12 -nodes -passin file:/run/secrets/p12pass",
        f"openssl req -new -key server.key -out server.csr -passin stdin",
        f"gpg --batch --pinentry-mode loopback --passphrase-file ~/.gnupg/pass --decrypt notes.gpg",
        f"gpg --recv-keys 0x{c.hexs(16).upper()}",
        f"gpg --sign --local-user {c.hexs(40).upper()} release.tar.gz",
        f"ssh-keygen -t ed25519 -C \"{u}@{h}\" -f ~/.ssh/id_work",
        f"ssh-keygen -lf ~/.ssh/id_ed25519.pub",
        f"openssl genrsa -out server.key 4096",
        f"passwd {u}",
        f"sudo passwd -l {u}",
        f"chage -M 90 {u}",
        f"htpasswd -c /etc/nginx/.htpasswd {u}",
        f"kubectl create secret generic tls-{c.dbname()} --from-file=tls.key=./server.key",
        f"kubectl get secret {c.dbname()}-creds -o yaml",
        f"vault kv get secret/{c.dbname()}",
        f"vault login -method=oidc",
        f"gh secret list --repo acme/{c.dbname()}",
        f"{c.pick(TOOLS)} secret delete {c.pick(['DB_PASSWORD', 'API_TOKEN', 'SMTP_PASS'])}",
        f"{c.pick(TOOLS)} secrets list --env production",
        f"aws ssm get-parameter --name /{c.dbname()}/password --with-decryption",
        f"grep -rn \"password\" src/ --include=*.py",
        f"git log -S api_key --oneline",
        f"export PASSWORD_FILE=/run/secrets/{c.dbname()}",
        f"export TOKEN_URL=https://{h}/oauth/token",
        f"{c.pick(TOOLS)} --auth-type password --user {u}",
        f"{c.pick(TOOLS)} --auth-method=token --token-path ~/.{c.dbname()}/tok",
        f"chromium --password-store=basic",
        f"{c.pick(TOOLS)} --no-password --user {u}",
        f"{c.pick(TOOLS)} --ask-pass --user {u}",
        f"ansible-playbook site.yml --ask-vault-pass",
        f"ansible-vault encrypt group_vars/prod/vault.yml",
        f"{c.pick(TOOLS)} --keyring ~/.local/share/keyrings/login.keyring",
        f"{c.pick(TOOLS)} --key-id {c.uuid()}",
        f"{c.pick(TOOLS)} --kms-key-id arn:aws:kms:eu-west-1:{c.r.randint(10**11, 10**12-1)}:key/{c.uuid()}",
        f"curl -u {u} https://{h}/api/v2/items",
        f"curl -H \"Authorization: Bearer $TOKEN\" https://{h}/v1/me",
        f"curl -H 'Accept: application/json' https://{h}/v1/health",
        f"git clone git@{h}:team/{c.dbname()}.git",
        f"git clone https://{h}/team/{c.dbname()}.git",
        f"keytool -list -keystore app.jks",
        f"ssh-add ~/.ssh/id_ed25519",
        f"{c.pick(TOOLS)} --max-password-age 90 --min-password-length 14",
        f"{c.pick(TOOLS)} --token-ttl 3600 --key-size 4096",
        f"{c.pick(TOOLS)} --secret-name {c.dbname()}-db --namespace prod",
        f"xfreerdp /u:{u} /v:{h} /cert:ignore",
        f"xfreerdp /u:{u} /p:$RDP_PASSWORD /v:{h}",
        f"{c.pick(TOOLS)} /user:{u} /password:%RDP_PASSWORD% /server:{h}",
        f"robocopy C:\\src D:\\dst /mir /log:C:\\logs\\copy{c.r.randint(1, 99)}.log",
        f"{c.pick(TOOLS)} /key:C:\\keys\\{c.dbname()}.pem /server:{h}",
        f"{c.pick(TOOLS)} --secret file:/run/secrets/{c.dbname()}",
        f"{c.pick(TOOLS)} --password-source prompt --user {u}",
        f"{c.pick(TOOLS)} --format 'text:Build{c.r.randint(10, 99)}Done!'",
        f"conda env create -f environment.yml",
        f"{c.pick(TOOLS)} env add NODE_ENV production",
        f"{c.pick(TOOLS)} env ls production",
        f"gradle build -Pversion=1.{c.r.randint(0, 30)}.{c.r.randint(0, 9)}",
        f"curl https://{h}:8443/health?next=/login#top",
        f"echo $API_TOKEN | {c.pick(TOOLS)} login --with-token",
        f"cat ~/.config/{c.dbname()}/token | docker login --password-stdin -u {u} ghcr.io",
    ]
    return c.pick(forms + [x.format(h=h) for x in ORDINARY_COMMANDS])


# ---------------------------------------------------------------------------
# Config files
SECRET_NAMES = ["password", "passwd", "db_password", "DB_PASSWORD", "secret", "client_secret", "api_key", "apiKey",
                "API_KEY", "auth_token", "access_token", "secret_key", "SECRET_KEY", "private_token", "smtp_password",
                "adminPassword", "masterKey", "signing_secret", "webhook_secret", "encryption_key", "app_secret",
                "PASSPHRASE", "redis_pass", "pwd", "jwt_secret", "token", "credentials", "auth", "license_key"]


def case_name(c, name):
    parts = name.replace("-", "_").lower().split("_") if "_" in name or name.islower() else [name]
    style = c.r.randrange(4)
    if style == 0:
        return "_".join(parts)
    if style == 1:
        return "_".join(parts).upper()
    if style == 2:
        return parts[0] + "".join(p.title() for p in parts[1:])
    return "-".join(parts)


def config_secret(c):
    name = case_name(c, c.pick(SECRET_NAMES))
    v = c.secret()
    form = c.r.randrange(13)
    if form == 0:
        return f"{name} = {S(v)}"
    if form == 1:
        return f"{c.pick(['spring.datasource', 'app.mail', 'db', 'cache.redis'])}.{name}={S(v)}"
    if form == 2:
        return f"{name}: {S(v)}"
    if form == 3:
        return f"  {name}: \"{S(v)}\""
    if form == 4:
        return f"{name} = \"{S(v)}\""
    if form == 5:
        return f"\"{name}\": \"{S(v)}\","
    if form == 6:
        return f"<{name}>{S(v)}</{name}>"
    if form == 7:
        return f"<add key=\"{name}\" value=\"{S(v)}\" />"
    if form == 8:
        return f"<property name=\"{name}\" value=\"{S(v)}\"/>"
    if form == 9:
        return f"export {name.upper().replace('-', '_')}={S(v)}"
    if form == 10:
        return f"{name.upper().replace('-', '_')}='{S(v)}'"
    if form == 11:
        return f"<entry key=\"{name}\">{S(v)}</entry>"
    return f"{name}: '{S(v)}'"


CODE_FORMS = [
    ('python', '{n} = "{v}"'), ('python', 'os.environ["{N}"] = "{v}"'), ('python', 'os.environ.setdefault("{N}", "{v}")'),
    ('python', 'settings.{n} = \'{v}\''), ('js', 'const {c} = \'{v}\';'), ('js', 'process.env.{N} = "{v}";'),
    ('js', 'let {c} = "{v}"'), ('ts', 'export const {N}: string = "{v}";'), ('java', 'private static final String {N} = "{v}";'),
    ('java', 'System.setProperty("{d}", "{v}");'), ('csharp', 'string {c} = "{v}";'), ('csharp', 'var {c} = @"{v}";'),
    ('go', '{c} := "{v}"'), ('go', 'os.Setenv("{N}", "{v}")'), ('go', 'const {C} = "{v}"'), ('rust', 'let {n} = "{v}";'),
    ('rust', 'const {N}: &str = "{v}";'), ('php', '${n} = \'{v}\';'), ('php', "define('{N}', '{v}');"),
    ('php', 'define( "{N}", "{v}" );'), ('ruby', 'config.{n} = "{v}"'), ('ruby', "ENV['{N}'] = '{v}'"),
    ('perl', "my ${n} = '{v}';"), ('kotlin', 'val {c} = "{v}"'), ('swift', 'let {c} = "{v}"'),
    ('lua', 'local {n} = "{v}"'), ('powershell', '${C} = "{v}"'),
    ('powershell', '$secure = ConvertTo-SecureString "{v}" -AsPlainText -Force'), ('elixir', 'config :app, {n}: "{v}"'),
    ('c', '#define {N} "{v}"'), ('c', 'static const char *{n} = "{v}";'), ('dart', 'final {c} = \'{v}\';'),
    ('scala', 'val {c}: String = "{v}"'), ('r', 'Sys.setenv({N} = "{v}")'), ('clojure', '(def {k} "{v}")'),
    ('nim', 'let {c} = "{v}"'), ('zig', 'const {n} = "{v}";'), ('vb', 'Dim {c} As String = "{v}"'),
    ('sql', "CREATE USER app IDENTIFIED BY '{v}';"), ('hcl', '{n} = "{v}"'), ('nix', '{c} = "{v}";'),
    ('julia', '{n} = "{v}"'), ('groovy', 'def {c} = \'{v}\''), ('objc', 'NSString *{c} = @"{v}";'),
    ('go', 'var {c} string = "{v}"'), ('python', '{N}: str = r"{v}"'), ('elisp', '(setq {k} "{v}")'),
    ('swift', 'let {c}: String = "{v}"'), ('cpp', 'const std::wstring {c} = L"{v}";'),
    ('python', '{n} = b"{v}"'), ('fsharp', 'let {c} : string = "{v}"'),
]


def code_secret(c):
    base = c.pick(SECRET_NAMES).replace("-", "_")
    parts = base.lower().split("_") if "_" in base or base.islower() or base.isupper() else [base[0].lower() + base[1:]]
    n = "_".join(parts)
    names = {"n": n, "N": n.upper(), "c": parts[0] + "".join(p.title() for p in parts[1:]),
             "C": "".join(p.title() for p in parts), "k": "-".join(parts), "d": "app." + ".".join(parts)}
    _, form = c.pick(CODE_FORMS)
    v = c.secret().replace("'", "").replace('"', "").replace("\\", "")
    return form.replace("{v}", OPEN + v + CLOSE).format(**names)


def config_file_secret(c):
    """A whole config file with one secret among ordinary settings."""
    v = c.secret()
    h, u, d = c.host(), c.user(), c.dbname()
    kind = c.r.randrange(12)
    if kind == 0:
        return f"[database]\nhost = {h}\nport = 5432\nuser = {u}\npassword = {S(v)}\nname = {d}\n\n[log]\nlevel = info\n"
    if kind == 1:
        return f"server:\n  port: 8080\ndatabase:\n  host: {h}\n  username: {u}\n  password: {S(v)}\n  pool: 10\n"
    if kind == 2:
        return f"[server]\nbind = \"0.0.0.0:8080\"\n\n[auth]\nissuer = \"https://{h}\"\nclient_secret = \"{S(v)}\"\n"
    if kind == 3:
        return json.dumps({"name": d, "port": 8443, "db": {"host": h, "user": u, "password": "@@"},
                           "debug": False}, indent=2).replace("@@", S(v))
    if kind == 4:
        return (f"<configuration>\n  <appSettings>\n    <add key=\"Environment\" value=\"Production\" />\n"
                f"    <add key=\"PaymentApiKey\" value=\"{S(v)}\" />\n  </appSettings>\n</configuration>\n")
    if kind == 5:
        return f"APP_ENV=production\nAPP_DEBUG=false\nDB_HOST={h}\nDB_USERNAME={u}\nDB_PASSWORD={S(v)}\nQUEUE=redis\n"
    if kind == 6:
        return (f"env:\n  - name: LOG_LEVEL\n    value: info\n  - name: {c.pick(['DB_PASSWORD', 'API_TOKEN', 'CLIENT_SECRET'])}\n"
                f"    value: \"{S(v)}\"\n")
    if kind == 7:
        return (f"services:\n  db:\n    image: postgres:16\n    environment:\n      POSTGRES_USER: {u}\n"
                f"      POSTGRES_PASSWORD: {S(v)}\n    ports:\n      - \"5432:5432\"\n")
    if kind == 8:
        return (f"resource \"db_instance\" \"main\" {{\n  engine   = \"postgres\"\n  username = \"{u}\"\n"
                f"  password = \"{S(v)}\"\n  size     = \"small\"\n}}\n")
    if kind == 9:
        return (f"apiVersion: v1\nkind: Secret\nmetadata:\n  name: {d}-creds\ntype: Opaque\nstringData:\n"
                f"  username: {u}\n  password: {S(v)}\n")
    if kind == 10:
        return (f"import os\n\nDEBUG = False\nALLOWED_HOSTS = [\"{h}\"]\n{c.pick(['SECRET_KEY', 'API_TOKEN', 'STRIPE_SECRET'])} = "
                f"\"{S(v.replace(chr(34), ''))}\"\nTIME_ZONE = \"UTC\"\n")
    return (f"{{\n  \"credentials\": [\n    {{\n      \"name\": \"API_TOKEN\",\n      \"value\": \"{S(v)}\"\n    }}\n  ]\n}}\n")


def credential_file(c):
    h, u, d = c.host(), c.user(), c.dbname()
    p = c.password().replace(":", "!").replace("@", "#").replace("'", "").replace('"', "").replace("\\", "")
    t = c.token()
    kind = c.r.randrange(20)
    if kind == 0:
        return f"{h}:5432:{d}:{u}:{S(p)}"
    if kind == 1:
        return f"machine {h} login {u} password {S(p)}"
    if kind == 2:
        return f"machine {h}\n  login {u}\n  password {S(p)}\n"
    if kind == 3:
        return f"https://{u}:{S(p)}@{h}"
    if kind == 4:
        return f"//registry.{h}/:_authToken={S(t)}"
    if kind == 5:
        return f"[distutils]\nindex-servers = private\n\n[private]\nrepository = https://{h}/simple\nusername = {u}\npassword = {S(p)}\n"
    if kind == 6:
        return f"[global]\nindex-url = https://{u}:{S(p)}@{h}/pypi/simple\n"
    if kind == 7:
        return (f"<settings>\n  <servers>\n    <server>\n      <id>internal</id>\n      <username>{u}</username>\n"
                f"      <password>{S(p)}</password>\n    </server>\n  </servers>\n</settings>\n")
    if kind == 8:
        return f"mavenUser={u}\nmavenPassword={S(p)}\n"
    if kind == 9:
        return f"{{\n  \"http-basic\": {{\n    \"repo.{h}\": {{\n      \"username\": \"{u}\",\n      \"password\": \"{S(p)}\"\n    }}\n  }}\n}}\n"
    if kind == 10:
        return f"---\n:rubygems_api_key: {S(t)}\n"
    if kind == 11:
        return f"[registries.internal]\ntoken = \"{S(t)}\"\n"
    if kind == 12:
        return f"<packageSourceCredentials>\n  <internal>\n    <add key=\"Username\" value=\"{u}\" />\n    <add key=\"ClearTextPassword\" value=\"{S(p)}\" />\n  </internal>\n</packageSourceCredentials>\n"
    if kind == 13:
        return f"[remote-{d}]\ntype = sftp\nhost = {h}\nuser = {u}\npass = {S(p)}\n"
    if kind == 14:
        return f"network={{\n    ssid=\"Home-{c.r.randint(1, 99)}\"\n    psk=\"{S(p)}\"\n}}\n"
    if kind == 15:
        return f"[client]\nuser={u}\npassword={S(p)}\nhost={h}\n"
    if kind == 16:
        return f"[default]\naccess_key = AK{c.chars(string.ascii_uppercase + string.digits, 18)}\nsecret_key = {S(c.b62(40))}\n"
    if kind == 17:
        return f"account default\nhost smtp.{h}\nuser {u}\npassword {S(p)}\n"
    if kind == 18:
        return f"set smtp_pass = \"{S(p)}\""
    return f"[auth]\n{d}.prefix = https://{h}\n{d}.username = {u}\n{d}.password = {S(p)}\n"


def connection_string(c):
    h, u, d = c.host(), c.user(), c.dbname()
    p = c.password().replace(";", "!").replace("@", "#").replace(":", "!").replace("&", "+").replace("/", "-").replace("'", "").replace('"', "").replace("?", "!").replace("#", "%23").replace("%", "x")
    kind = c.r.randrange(12)
    if kind == 0:
        return f"{c.pick(['postgresql', 'postgres', 'mysql', 'mariadb', 'amqp', 'amqps', 'mongodb', 'redis', 'rediss', 'nats', 'couchdb', 'clickhouse'])}://{u}:{S(p)}@{h}:{c.r.randint(1000, 9999)}/{d}"
    if kind == 1:
        return f"mongodb+srv://{u}:{S(p)}@cluster0.{c.b62(5).lower()}.mongodb.example/{d}?retryWrites=true"
    if kind == 2:
        return f"redis://:{S(p)}@{h}:6379/0"
    if kind == 3:
        return f"host={h} port=5432 user={u} password={S(p)} dbname={d} sslmode=require"
    if kind == 4:
        return f"Server={h};Database={d};User Id={u};Password={S(p)};TrustServerCertificate=True;"
    if kind == 5:
        return f"Data Source={h};Initial Catalog={d};User ID={u};Pwd={S(p)};"
    if kind == 6:
        return f"jdbc:{c.pick(['mysql', 'postgresql', 'mariadb'])}://{h}:3306/{d}?user={u}&password={S(p)}&useSSL=true"
    if kind == 7:
        return f"DRIVER={{ODBC Driver 18 for SQL Server}};SERVER={h};DATABASE={d};UID={u};PWD={S(p)}"
    if kind == 8:
        return f"DefaultEndpointsProtocol=https;AccountName={d}store;AccountKey={S(c.b64bytes(64))};EndpointSuffix=core.windows.net"
    if kind == 9:
        return f"DATABASE_URL=\"postgres://{u}:{S(p)}@{h}/{d}\""
    if kind == 10:
        return f"  url: jdbc:postgresql://{h}/{d}?user={u}&password={S(p)}"
    return f"Endpoint=sb://{d}.bus.example.net/;SharedAccessKeyName=RootManageSharedAccessKey;SharedAccessKey={S(c.b64bytes(32))}"


def config_lookalike(c):
    name = case_name(c, c.pick(SECRET_NAMES))
    forms = [
        f"{name} =", f"{name}=", f"{name} = \"\"", f"{name}: \"\"", f"{name}: null", f"{name}: ~", f"\"{name}\": null,",
        f"\"{name}\": \"\",", f"{name}: ${{{name.upper()}}}", f"{name} = ${{{name.upper().replace('-', '_')}}}",
        f"{name}: \"{{{{ .Values.{name} }}}}\"", f"{name}: \"{{{{ vault_{name.lower().replace('-', '_')} }}}}\"",
        f"{name} = os.getenv(\"{name.upper().replace('-', '_')}\")", f"{name} = os.environ[\"{name.upper().replace('-', '_')}\"]",
        f"const {name.replace('-', '_')} = process.env.{name.upper().replace('-', '_')};", f"{name} = None",
        f"<{name}></{name}>", f"<{name}>${{env.{name.upper().replace('-', '_')}}}</{name}>",
        f"{name}_file = /run/secrets/{c.dbname()}", f"{name}File: /etc/{c.dbname()}/{name}.txt",
        f"{name}_min_length = {c.r.randint(8, 20)}", f"{name}_expiry_days: {c.r.randint(30, 365)}",
        f"{name}Ref: {c.dbname()}-secret", f"secretKeyRef:\n  name: {c.dbname()}-creds\n  key: {name}",
        f"{name}: !secret {name.lower().replace('-', '_')}", f"{name} = \"<your {name.replace('_', ' ')} here>\"",
        f"{name}=${{{name.upper().replace('-', '_')}:?missing}}", f"{name}: !ENV ${{{name.upper().replace('-', '_')}}}",
        f"token_type: \"Bearer\"", f"auth: {c.pick(['basic', 'bearer', 'oauth2', 'none', 'digest', 'kerberos'])}",
        f"password_encryption = scram-sha-256", f"PasswordAuthentication no", f"{name}_hash_algorithm = argon2id",
        f"authentication_method: \"password\"", f"key_length: 4096", f"secret_backend: vault",
        f"keyboard_layout = \"de\"", f"passthrough: true", f"token_url: https://{c.host()}/oauth/token",
        f"max_tokens: {c.r.randint(256, 8192)}", f"api_version = \"2024-0{c.r.randint(1, 9)}-01\"",
        # the widened shapes' own look-alikes: typed declarations, attributes, elements, lists of named values
        f"key: Ctrl+Shift+F{c.r.randint(1, 12)}", f"{name}_header: X-Api-Key", f"<add key=\"{name}\" value=\"\" />",
        f"<add key=\"{name}Header\" value=\"X-Api-Key\" />", f"<entry key=\"{name}\">${{{name}}}</entry>",
        f"const {name.upper().replace('-', '_')}: string = process.env.{name.upper().replace('-', '_')};",
        f"val {name.replace('-', '_')}: String = BuildConfig.{name.upper().replace('-', '_')}",
        f"var {name.replace('-', '_')} string = os.Getenv(\"{name.upper().replace('-', '_')}\")",
        f"- name: {name.upper().replace('-', '_')}\n  value: \"\"", f"{{\"name\": \"{name}\", \"value\": null}}",
        f"- name: {name.upper().replace('-', '_')}\n  value: \"{{{{ .Values.{name.replace('-', '_')} }}}}\"",
        f"(defvar {name.lower().replace('_', '-')} nil)", f"{c.pick(['api_key', 'signingKey', 'AUTH_TOKEN', 'client-secret'])}: MyService{c.r.randint(2, 9)}",
        f"export {name.upper().replace('-', '_')}=settings.{name.lower().replace('-', '_')}",
        f"{c.pick(['api_key', 'signingKey', 'AUTH_TOKEN', 'client-secret'])} = keySpec{c.r.randint(2, 9)}", f"{name}: ${{{name.upper().replace('-', '_')}:?missing}}",
    ]
    return c.pick(forms)


def config_file_lookalike(c):
    h, u, d = c.host(), c.user(), c.dbname()
    kind = c.r.randrange(8)
    if kind == 0:
        return f"[database]\nhost = {h}\nport = 5432\nuser = {u}\npassword =\nname = {d}\n"
    if kind == 1:
        return (f"services:\n  db:\n    image: postgres:16\n    environment:\n      POSTGRES_USER: {u}\n"
                f"      POSTGRES_PASSWORD: ${{POSTGRES_PASSWORD}}\n")
    if kind == 2:
        return (f"env:\n  - name: DB_PASSWORD\n    valueFrom:\n      secretKeyRef:\n        name: {d}-creds\n"
                f"        key: password\n")
    if kind == 3:
        return (f"jobs:\n  build:\n    runs-on: ubuntu-latest\n    steps:\n      - run: make test\n"
                f"        env:\n          API_TOKEN: ${{{{ secrets.API_TOKEN }}}}\n")
    if kind == 4:
        return json.dumps({"name": d, "version": f"1.{c.r.randint(0, 40)}.0", "scripts": {"build": "tsc -p .",
                          "test": "vitest"}, "dependencies": {"left-pad": "^1.3.0"}}, indent=2)
    if kind == 5:
        return f"APP_ENV=production\nAPP_DEBUG=false\nDB_HOST={h}\nDB_USERNAME={u}\nDB_PASSWORD=\nQUEUE=redis\n"
    if kind == 6:
        return (f"[server]\nbind = \"0.0.0.0:8080\"\nworkers = 4\n\n[auth]\nprovider = \"oidc\"\n"
                f"client_secret_file = \"/etc/{d}/client_secret\"\n")
    return (f"import os\n\nDEBUG = False\nSECRET_KEY = os.environ[\"SECRET_KEY\"]\nDATABASES = {{\"default\": "
            f"{{\"HOST\": \"{h}\", \"PASSWORD\": os.environ.get(\"DB_PASSWORD\", \"\")}}}}\n")


# ---------------------------------------------------------------------------
# Tokens
def base62(n):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    out = ""
    while n:
        n, r = divmod(n, 62)
        out = digits[r] + out
    return out.rjust(6, "0")


def bare_token(c):
    prefix = c.pick(["ak", "sk", "tok", "api", "pat", "sec", "key", "lv", "qz", "rk", "xk", "dp", "ory", "sq", "mx",
                     "AK", "SK", "TKN", "PAT", "QZ", "APIKEY", "rt", "ps", "pk_priv", "live", "srv", "dsk", "ntk"])
    sep = c.pick(["_", "-", "."])
    body = c.pick([lambda: c.b62(c.r.randint(32, 52)), lambda: c.b64url(c.r.randint(36, 60)),
                   lambda: c.hexs(c.pick([32, 40, 48, 64]))])()
    t = prefix + sep + body
    form = c.r.randrange(6)
    if form == 0:
        return S(t)
    if form == 1:
        return f"client = Client(\"{S(t)}\")"
    if form == 2:
        return f"Authorization: Bearer {S(t)}"
    if form == 3:
        return f"{c.pick(TOOLS)} login {S(t)}"
    if form == 4:
        return f"here is the new one: {S(t)}"
    return f"[\"{S(t)}\"]"


def compound_token(c):
    form = c.r.randrange(7)
    if form == 0:
        t = c.chars(string.ascii_uppercase + string.digits, 20) + ":" + c.b62(40)
    elif form == 1:
        t = f"{c.r.randint(10**8, 10**10)}:{c.b64url(35)}"
    elif form == 2:
        t = c.pick(["xq", "zt", "vb"]) + c.pick(["b", "p", "a"]) + "-" + str(c.r.randint(10**10, 10**12)) + "-" + \
            str(c.r.randint(10**10, 10**12)) + "-" + c.b62(24)
    elif form == 3:
        header = base64.urlsafe_b64encode(json.dumps({"alg": c.pick(["HS256", "RS256", "ES256"]), "typ": "JWT"}).encode()).decode().rstrip("=")
        payload = base64.urlsafe_b64encode(json.dumps({"sub": c.uuid(), "iat": c.r.randint(1.6e9, 1.8e9),
                                                       "scope": c.pick(["read", "admin", "deploy"])}).encode()).decode().rstrip("=")
        t = f"{header}.{payload}.{c.b64url(43)}"
    elif form == 4:
        t = c.pick(["ok", "ry", "fz"]) + "_" + c.b62(8) + "." + c.b62(40)
    elif form == 5:
        t = c.uuid() + ":" + c.b64url(40)
    else:
        t = c.b62(24) + "." + c.b62(6) + "." + c.b64url(38)
    wrap = c.r.randrange(4)
    if wrap == 0:
        return S(t)
    if wrap == 1:
        return f"token: {S(t)}"
    if wrap == 2:
        return f"{c.pick(TOOLS)} auth {S(t)}"
    return f"use {S(t)} for the staging bot"


def checksum_token(c):
    """A prefix, a random base62 body and the body's CRC-32 in six base62 digits."""
    prefix = c.pick(["qhp_", "vho_", "zpt_", "npx_", "kat_", "rps_", "wtk_", "bpat_"])
    body = c.b62(c.pick([14, 18, 22, 26, 30]))
    t = prefix + body + base62(binascii.crc32(body.encode()) & 0xFFFFFFFF)
    return c.pick([S(t), f"TOKEN={S(t)}", f"{c.pick(TOOLS)} --with {S(t)}", f"copied: {S(t)}"])


def token_lookalike(c):
    forms = [
        lambda: f"commit {c.hexs(40)}", lambda: f"sha256:{c.hexs(64)}", lambda: f"{c.hexs(64)}  release-{c.r.randint(1, 9)}.tar.gz",
        lambda: f"{c.hexs(32)}  {c.pick(['notes.txt', 'image.iso', 'db.dump'])}", lambda: c.uuid(),
        lambda: f"request_id={c.uuid()}", lambda: f"\"integrity\": \"sha512-{c.b64bytes(64)}\"",
        lambda: f"<script src=\"/app.js\" integrity=\"sha384-{c.b64bytes(48)}\"></script>",
        lambda: f"golang.org/x/{c.pick(['net', 'sys', 'text'])} v0.{c.r.randint(1, 30)}.0 h1:{c.b64bytes(32)}",
        lambda: f"checksum = \"{c.hexs(64)}\"", lambda: f"/home/{c.user()}/projects/{c.dbname()}/src/{c.pick(['main.rs', 'app.py', 'index.ts'])}",
        lambda: f"/var/lib/docker/overlay2/{c.hexs(64)}/diff", lambda: f"https://{c.host()}/docs/{c.dbname()}/getting-started#install",
        lambda: f"ipfs://bafy{c.chars('abcdefghijklmnopqrstuvwxyz234567', 55)}", lambda: f"Merge pull request #{c.r.randint(10, 9999)} from {c.user()}/fix-{c.dbname()}",
        lambda: f"{c.pick(['key', 'token', 'api'])}_{c.pick(['name', 'id', 'type', 'count', 'version', 'url'])}",
        lambda: f"build_{c.r.randint(1000, 99999)}_{c.pick(['linux', 'darwin'])}-{c.pick(['amd64', 'arm64'])}",
        lambda: f"snake_case_identifier_for_{c.dbname()}_{c.pick(['handler', 'service', 'factory'])}_{c.pick(['impl', 'test'])}",
        lambda: f"lib{c.dbname()}-{c.r.randint(1, 9)}.{c.r.randint(0, 20)}.{c.r.randint(0, 9)}-x86_64-linux-gnu.so",
        lambda: f"v{c.r.randint(1, 5)}.{c.r.randint(0, 30)}.{c.r.randint(0, 9)}-rc.{c.r.randint(1, 5)}+build.{c.hexs(7)}",
        lambda: f"data:image/png;base64,{c.b64bytes(c.r.randint(60, 200))}",
        lambda: f"ETag: \"{c.hexs(32)}\"", lambda: f"X-Request-ID: {c.uuid()}", lambda: f"trace_id={c.hexs(32)} span_id={c.hexs(16)}",
        lambda: f"pk_{c.pick(['pub', 'public'])}.example", lambda: f"sk-{c.pick(['proj', 'live'])}-XXXXXXXXXXXXXXXXXXXXXXXXXXXX",
        lambda: f"#{c.hexs(6)}", lambda: f"color: #{c.hexs(6)}; background: #{c.hexs(6)};",
        lambda: f"docker pull ghcr.io/acme/{c.dbname()}@sha256:{c.hexs(64)}",
        lambda: f"{c.dbname()}-{c.hexs(10)}-{c.chars('bcdfghjklmnpqrstvwxz2456789', 5)}   1/1   Running   0   {c.r.randint(1, 59)}m",
        lambda: base64.b64encode(c.pick(["The quick brown fox jumps over the lazy dog. " * 2, "hello world, this is a test message for the parser",
                                        "{\"name\": \"report\", \"pages\": 12, \"lang\": \"en\"}", "Lorem ipsum dolor sit amet, consectetur adipiscing elit"]).encode()).decode(),
        lambda: f"Subject: {c.pick(['Re: ', 'Fwd: ', ''])}{c.pick(['Quarterly numbers', 'Lunch on Friday?', 'Build broken again'])}",
        lambda: f"session_{c.r.randint(1, 9)}_{c.pick(['start', 'end'])}_time",
    ]
    return c.pick(forms)()


# ---------------------------------------------------------------------------
# Encoded secrets
def encoded_secret(c):
    u, p = c.user(), c.password()
    inner = c.pick([f"password={p}", f"{u}:{p}", json.dumps({"user": u, "password": p}), f"api_key: {c.token()}",
                    f"DB_PASSWORD={p}\nDB_USER={u}\n", f"postgres://{u}:{p.replace('@', '')}@{c.host()}/{c.dbname()}",
                    f"export SECRET_TOKEN={c.token()}"])
    enc = base64.b64encode(inner.encode()).decode()
    form = c.r.randrange(6)
    if form == 0:
        return S(enc)
    if form == 1:
        return f"apiVersion: v1\nkind: Secret\nmetadata:\n  name: {c.dbname()}\ndata:\n  config: {S(enc)}\n"
    if form == 2:
        return f"CONFIG_B64={S(enc)}"
    if form == 3:
        return f"echo {S(enc)} | base64 -d"
    if form == 4:
        return f"\"settings\": \"{S(enc)}\""
    return f"{c.pick(TOOLS)} import --blob {S(enc)}"


# ---------------------------------------------------------------------------
# Prose
PROSE_SECRET = {
    "en": ["my password is {p}", "The password for the wifi is {p} btw", "use passphrase {p} to unlock", "PIN: {p}",
           "login: {u} / password: {p}"],
    "de": ["Mein Passwort ist {p}", "das Kennwort lautet {p}", "Passwort für den Server: {p}", "Zugangsdaten: {u} / Passwort {p}"],
    "fr": ["le mot de passe est {p}", "Mot de passe : {p}", "voici mon mot de passe {p} merci"],
    "es": ["la contraseña es {p}", "Contraseña: {p}", "mi clave es {p}"],
    "it": ["la password è {p}", "Parola d'ordine: {p}"],
    "pt": ["a senha é {p}", "Senha: {p}", "minha senha: {p}"],
    "nl": ["het wachtwoord is {p}", "Wachtwoord: {p}"],
    "pl": ["hasło to {p}", "Hasło: {p}"],
    "ru": ["пароль: {p}", "мой пароль {p}", "Пароль от сервера — {p}"],
    "uk": ["пароль: {p}", "ось пароль {p}"],
    "cs": ["heslo je {p}", "Heslo: {p}"],
    "sv": ["lösenordet är {p}", "Lösenord: {p}"],
    "fi": ["salasana on {p}", "Salasana: {p}"],
    "tr": ["şifre: {p}", "parolam {p}"],
    "el": ["ο κωδικός είναι {p}", "Κωδικός πρόσβασης: {p}"],
    "hu": ["a jelszó: {p}", "Jelszó: {p}"],
    "ro": ["parola este {p}", "Parolă: {p}"],
    "ja": ["パスワードは{p}です", "パスワード：{p}", "暗証番号は{p}"],
    "zh": ["密码是{p}", "密码：{p}", "我的密碼是{p}"],
    "ko": ["비밀번호는 {p}입니다", "비밀번호: {p}", "암호는 {p}"],
    "th": ["รหัสผ่านคือ{p}", "รหัสผ่าน: {p}"],
    "vi": ["mật khẩu là {p}", "Mật khẩu: {p}"],
    "id": ["kata sandinya {p}", "Kata sandi: {p}"],
    "ar": ["كلمة المرور هي {p}", "كلمة السر: {p}"],
    "he": ["הסיסמה היא {p}", "סיסמה: {p}"],
    "hi": ["पासवर्ड है {p}", "पासवर्ड: {p}"],
    "da": ["adgangskoden er {p}", "Adgangskode: {p}"],
    "nb": ["passordet er {p}", "Passord: {p}"],
}

PROSE_POLICY = {
    "en": ["The password must be at least {n} characters long.", "Passwords expire every {n} days.",
           "Forgot your password? Click here to reset it.", "Enter your PIN to continue.",
           "Your passphrase should contain at least {n} words."],
    "de": ["Das Passwort muss mindestens {n} Zeichen lang sein.", "Kennwort vergessen? Hier zurücksetzen.",
           "Das Passwort läuft nach {n} Tagen ab."],
    "fr": ["Le mot de passe doit contenir au moins {n} caractères.", "Mot de passe oublié ?"],
    "es": ["La contraseña debe tener al menos {n} caracteres.", "¿Olvidaste tu contraseña?"],
    "it": ["La password deve contenere almeno {n} caratteri.", "Hai dimenticato la password?"],
    "pt": ["A senha deve ter pelo menos {n} caracteres.", "Esqueceu sua senha?"],
    "nl": ["Het wachtwoord moet minimaal {n} tekens lang zijn.", "Wachtwoord vergeten?"],
    "pl": ["Hasło musi mieć co najmniej {n} znaków.", "Nie pamiętasz hasła?"],
    "ru": ["Пароль должен содержать не менее {n} символов.", "Забыли пароль?"],
    "uk": ["Пароль має містити щонайменше {n} символів."],
    "cs": ["Heslo musí mít alespoň {n} znaků."],
    "sv": ["Lösenordet måste vara minst {n} tecken långt."],
    "fi": ["Salasanan on oltava vähintään {n} merkkiä pitkä."],
    "tr": ["Şifre en az {n} karakter olmalıdır."],
    "el": ["Ο κωδικός πρόσβασης πρέπει να έχει τουλάχιστον {n} χαρακτήρες."],
    "hu": ["A jelszónak legalább {n} karakterből kell állnia."],
    "ja": ["パスワードは{n}文字以上で入力してください。", "パスワードを忘れた場合"],
    "zh": ["密码长度至少为{n}个字符。", "忘记密码？"],
    "ko": ["비밀번호는 {n}자 이상이어야 합니다.", "비밀번호를 잊으셨나요?"],
    "th": ["รหัสผ่านต้องมีอย่างน้อย{n}ตัวอักษร"],
    "vi": ["Mật khẩu phải có ít nhất {n} ký tự."],
    "id": ["Kata sandi minimal {n} karakter."],
    "ar": ["يجب أن تتكون كلمة المرور من {n} أحرف على الأقل."],
    "he": ["הסיסמה חייבת להכיל לפחות {n} תווים."],
    "hi": ["पासवर्ड कम से कम {n} अक्षरों का होना चाहिए।"],
}


def prose_secret(c):
    lang = c.pick(sorted(PROSE_SECRET))
    p = c.password()
    if lang in ("ja", "zh", "th"):
        p = p.replace("!", "").replace("#", "") or "Xy7" + c.b62(8)
    return c.pick(PROSE_SECRET[lang]).replace("{p}", OPEN + p + CLOSE).replace("{u}", c.user())


def prose_lookalike(c):
    lang = c.pick(sorted(PROSE_POLICY))
    return c.pick(PROSE_POLICY[lang]).replace("{n}", str(c.r.randint(6, 16)))


# ---------------------------------------------------------------------------
# Private keys
def lines64(s, width=64):
    return "\n".join(s[i:i + width] for i in range(0, len(s), width))


def der_body(c, size, lead=b"\x30\x82"):
    return base64.b64encode(lead + bytes(c.r.getrandbits(8) for _ in range(size))).decode()


B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def base58check(payload):
    data = payload + hashlib.sha256(hashlib.sha256(payload).digest()).digest()[:4]
    n = int.from_bytes(data, "big")
    out = ""
    while n:
        n, r = divmod(n, 58)
        out = B58[r] + out
    return "1" * (len(data) - len(data.lstrip(b"\x00"))) + out


def bech32(hrp, data):
    """Bech32 (BIP 173) of data bytes under hrp."""
    charset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l"
    words, acc, bits = [], 0, 0
    for byte in data:
        acc = (acc << 8) | byte
        bits += 8
        while bits >= 5:
            bits -= 5
            words.append((acc >> bits) & 31)
    if bits:
        words.append((acc << (5 - bits)) & 31)

    def polymod(values):
        gen = [0x3B6A57B2, 0x26508E6D, 0x1EA119FA, 0x3D4233DD, 0x2A1462B3]
        chk = 1
        for v in values:
            top = chk >> 25
            chk = (chk & 0x1FFFFFF) << 5 ^ v
            for i in range(5):
                chk ^= gen[i] if (top >> i) & 1 else 0
        return chk

    expanded = [ord(x) >> 5 for x in hrp] + [0] + [ord(x) & 31 for x in hrp]
    mod = polymod(expanded + words + [0] * 6) ^ 1
    checksum = [(mod >> 5 * (5 - i)) & 31 for i in range(6)]
    return hrp + "1" + "".join(charset[w] for w in words + checksum)


def random_bytes(c, n):
    return bytes(c.r.getrandbits(8) for _ in range(n))


def pem_key(c, label, size, headers=""):
    body = lines64(der_body(c, size))
    return f"-----BEGIN {label}-----\n{headers}" + S(body) + f"\n-----END {label}-----\n"


def private_key(c):
    kind = c.r.randrange(25)
    if kind == 0:
        return pem_key(c, "RSA PRIVATE KEY", c.pick([600, 1190]))
    if kind == 1:
        return pem_key(c, "EC PRIVATE KEY", 118)
    if kind == 2:
        return pem_key(c, "PRIVATE KEY", c.pick([46, 138, 1216]))
    if kind == 3:
        return pem_key(c, "ENCRYPTED PRIVATE KEY", c.pick([180, 1290]))
    if kind == 4:
        return pem_key(c, "RSA PRIVATE KEY", 1190,
                       f"Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,{c.hexs(32).upper()}\n\n")
    if kind == 5:
        body = base64.b64encode(b"openssh-key-v1\x00" + bytes(c.r.getrandbits(8) for _ in range(c.pick([380, 1800])))).decode()
        return "-----BEGIN OPENSSH PRIVATE KEY-----\n" + S(lines64(body, 70)) + "\n-----END OPENSSH PRIVATE KEY-----\n"
    if kind == 6:
        body = lines64(base64.b64encode(b"\x95\x05\xc6\x04" + bytes(c.r.getrandbits(8) for _ in range(900))).decode())
        crc = base64.b64encode(bytes(c.r.getrandbits(8) for _ in range(3))).decode()
        return (f"-----BEGIN PGP PRIVATE KEY BLOCK-----\nComment: {c.user()} backup\n\n" + S(body) + f"\n={crc}\n"
                "-----END PGP PRIVATE KEY BLOCK-----\n")
    if kind == 7:
        version = c.pick([2, 3])
        public = lines64(c.b64bytes(c.pick([51, 279])))
        private = lines64(c.b64bytes(c.pick([48, 656])))
        enc = c.pick(["none", "aes256-cbc"])
        kdf = ""
        if version == 3 and enc != "none":
            kdf = (f"Key-Derivation: Argon2id\nArgon2-Memory: 8192\nArgon2-Passes: 21\nArgon2-Parallelism: 1\n"
                   f"Argon2-Salt: {c.hexs(32)}\n")
        text = (f"PuTTY-User-Key-File-{version}: {c.pick(['ssh-rsa', 'ssh-ed25519', 'ecdsa-sha2-nistp256'])}\n"
                f"Encryption: {enc}\nComment: {c.user()}@{c.host()}\nPublic-Lines: {public.count(chr(10)) + 1}\n{public}\n"
                f"{kdf}Private-Lines: {private.count(chr(10)) + 1}\n" + S(private) + f"\nPrivate-MAC: {c.hexs(c.pick([40, 64]))}\n")
        return text.replace("\n", "\r\n") if c.r.random() < 0.2 else text
    if kind == 8:
        kty = c.pick(["RSA", "EC", "OKP"])
        if kty == "RSA":
            jwk = {"kty": "RSA", "kid": c.uuid(), "n": c.b64url(342), "e": "AQAB", "d": "\x00", "p": c.b64url(171), "q": c.b64url(171)}
        elif kty == "EC":
            jwk = {"kty": "EC", "crv": "P-256", "x": c.b64url(43), "y": c.b64url(43), "d": "\x00"}
        else:
            jwk = {"kty": "OKP", "crv": "Ed25519", "x": c.b64url(43), "d": "\x00"}
        d = c.b64url(342 if kty == "RSA" else 43)
        return json.dumps(jwk, indent=c.pick([None, 2])).replace("\\u0000", OPEN + d + CLOSE)
    if kind == 9:
        label = c.pick(["PRIVATE KEY", "RSA PRIVATE KEY"])
        body = der_body(c, 1216)
        escaped = "\\n".join(body[i:i + 64] for i in range(0, len(body), 64))
        return (f"{{\n  \"type\": \"service_account\",\n  \"project_id\": \"{c.dbname()}-{c.r.randint(100, 999)}\",\n"
                f"  \"private_key_id\": \"{c.hexs(40)}\",\n  \"private_key\": \"-----BEGIN {label}-----\\n" + S(escaped) +
                f"\\n-----END {label}-----\\n\",\n  \"client_email\": \"ci@{c.dbname()}.iam.example\"\n}}\n")
    if kind == 10:
        label = c.pick(["PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY", "OPENSSH PRIVATE KEY"])
        body = der_body(c, c.pick([118, 600]))
        chunks = [body[i:i + 64] for i in range(0, len(body), 64)]
        return f"-----BEGIN {label}-----" + " " + S(" ".join(chunks)) + f" -----END {label}-----"
    if kind == 11:
        label = c.pick(["PRIVATE KEY", "EC PRIVATE KEY"])
        body = der_body(c, c.pick([118, 600]))
        escaped = "\\n".join(body[i:i + 64] for i in range(0, len(body), 64))
        return f"SIGNING_KEY=\"-----BEGIN {label}-----\\n" + S(escaped) + f"\\n-----END {label}-----\""
    if kind == 12:
        body = lines64(der_body(c, 600))
        indented = "\n".join("    " + line for line in body.split("\n"))
        return "tls:\n  key: |\n    -----BEGIN PRIVATE KEY-----\n    " + S(indented[4:]) + "\n    -----END PRIVATE KEY-----\n"
    if kind == 13:
        body = der_body(c, 600)
        return f"-----BEGIN PRIVATE KEY-----" + S(body) + "-----END PRIVATE KEY-----"
    if kind == 14:
        return pem_key(c, "DSA PRIVATE KEY", 440).replace("\n", "\r\n")
    if kind == 15:
        body = lines64(c.b64bytes(c.pick([400, 900])), 70)
        return ("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nComment: \"" + c.user() + "-key\"\n" + S(body) +
                "\n---- END SSH2 ENCRYPTED PRIVATE KEY ----\n")
    if kind == 16:
        key = bech32("age-secret-key-", random_bytes(c, 32)).upper()
        return c.pick([S(key), f"# created: 2024-05-0{c.r.randint(1, 9)}T10:00:00Z\n# public key: "
                       f"{bech32('age', random_bytes(c, 32))}\n" + S(key) + "\n"])
    if kind == 17:
        tool = c.pick(["minisign encrypted secret key", "signify secret key"])
        return f"untrusted comment: {tool}\n" + S(base64.b64encode(b"Ed" + random_bytes(c, 102)).decode()) + "\n"
    if kind == 18:
        return (f"[Interface]\nAddress = 10.8.0.{c.r.randint(2, 250)}/24\nPrivateKey = " + S(c.b64bytes(32)) +
                f"\nListenPort = 51820\n\n[Peer]\nPublicKey = {c.b64bytes(32)}\nAllowedIPs = 0.0.0.0/0\n")
    if kind == 19:
        parts = {"Modulus": c.b64bytes(256), "Exponent": "AQAB", "P": c.b64bytes(128), "Q": c.b64bytes(128),
                 "DP": c.b64bytes(128), "DQ": c.b64bytes(128), "InverseQ": c.b64bytes(128)}
        d = c.b64bytes(256)
        xml = "".join(f"<{k}>{v}</{k}>" for k, v in parts.items())
        return "<RSAKeyValue>" + xml + "<D>" + S(d) + "</D></RSAKeyValue>"
    if kind == 20:
        payload = b"\x04\x88\xad\xe4" + bytes([c.r.randint(0, 3)]) + random_bytes(c, 8) + random_bytes(c, 32) + b"\x00" + random_bytes(c, 32)
        return c.pick([S(base58check(payload)), "m/44'/0'/0' " + S(base58check(payload))])
    if kind == 21:
        wif = base58check(b"\x80" + random_bytes(c, 32) + b"\x01")
        return c.pick([S(wif), f"importprivkey {S(wif)} \"cold\" false"])
    if kind == 22:
        return S(bech32("nsec", random_bytes(c, 32)))
    if kind == 23:
        body = lines64(der_body(c, 600))
        return f"[tls]\ncert = \"/etc/app/cert.pem\"\nkey = \"\"\"\n-----BEGIN PRIVATE KEY-----\n" + S(body) + "\n-----END PRIVATE KEY-----\n\"\"\"\n"
    body = lines64(der_body(c, 1190))
    return "-----BEGIN RSA PRIVATE KEY-----\r\n" + S(body.replace("\n", "\r\n")) + "\r\n-----END RSA PRIVATE KEY-----\r\n"


def public_lookalike(c):
    kind = c.r.randrange(16)
    if kind == 0:
        return "-----BEGIN CERTIFICATE-----\n" + lines64(der_body(c, 900)) + "\n-----END CERTIFICATE-----\n"
    if kind == 1:
        return "-----BEGIN PUBLIC KEY-----\n" + lines64(der_body(c, 290)) + "\n-----END PUBLIC KEY-----\n"
    if kind == 2:
        return f"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI{c.b64bytes(24)[:43]} {c.user()}@{c.host()}"
    if kind == 3:
        return f"{c.host()} ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQ{c.b64bytes(255)}"
    if kind == 4:
        return ("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n" + lines64(c.b64bytes(700)) + f"\n={c.b64bytes(3)}\n"
                "-----END PGP PUBLIC KEY BLOCK-----\n")
    if kind == 5:
        return json.dumps({"keys": [{"kty": "RSA", "kid": c.uuid(), "use": "sig", "alg": "RS256", "n": c.b64url(342), "e": "AQAB"}]})
    if kind == 6:
        fp = c.hexs(40).upper()
        return f"pub   ed25519 2024-0{c.r.randint(1, 9)}-1{c.r.randint(0, 9)} [SC]\n      {fp}\nuid           [ultimate] {c.user().title()} <{c.user()}@example.org>\n"
    if kind == 7:
        return "-----BEGIN CERTIFICATE REQUEST-----\n" + lines64(der_body(c, 600)) + "\n-----END CERTIFICATE REQUEST-----\n"
    if kind == 8:
        return f"ssh-keygen -lf id.pub\n256 SHA256:{c.b64bytes(32).rstrip('=')} {c.user()}@{c.host()} (ED25519)\n"
    if kind == 9:
        return f"\"public_key\": \"-----BEGIN PUBLIC KEY-----\\n{der_body(c, 60)}\\n-----END PUBLIC KEY-----\\n\""
    if kind == 10:
        return f"age -r {bech32('age', random_bytes(c, 32))} -o notes.age notes.txt"
    if kind == 11:
        return f"untrusted comment: minisign public key {c.hexs(16).upper()}\nRWQ{c.b64bytes(39)}\n"
    if kind == 12:
        return f"[Peer]\nPublicKey = {c.b64bytes(32)}\nEndpoint = {c.host()}:51820\nAllowedIPs = 10.8.0.0/24\n"
    if kind == 13:
        return f"<RSAKeyValue><Modulus>{c.b64bytes(256)}</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>"
    if kind == 14:
        payload = b"\x04\x88\xb2\x1e" + bytes([3]) + random_bytes(c, 8) + random_bytes(c, 32) + b"\x02" + random_bytes(c, 32)
        return f"xpub: {base58check(payload)}"
    return f"follow me: {bech32('npub', random_bytes(c, 32))}"


# ---------------------------------------------------------------------------
# Ciphertext, hashes, documentation
def ciphertext(c):
    kind = c.r.randrange(10)
    name = case_name(c, c.pick(SECRET_NAMES))
    if kind == 0:
        return f"{name}: ENC[AES256_GCM,data:{c.b64bytes(c.r.randint(12, 40))},iv:{c.b64bytes(32)},tag:{c.b64bytes(16)},type:str]"
    if kind == 1:
        hexlines = "\n".join("          " + c.hexs(80) for _ in range(5))
        return f"{name}: !vault |\n          $ANSIBLE_VAULT;1.1;AES256\n{hexlines}\n"
    if kind == 2:
        return f"-----BEGIN AGE ENCRYPTED FILE-----\n{lines64(c.b64bytes(180))}\n-----END AGE ENCRYPTED FILE-----\n"
    if kind == 3:
        return f"{name}: |\n  -----BEGIN PGP MESSAGE-----\n\n  {c.b64bytes(120)}\n  ={c.b64bytes(3)}\n  -----END PGP MESSAGE-----\n"
    if kind == 4:
        return f"spec:\n  encryptedData:\n    {name}: AgB{c.b64bytes(330)}\n"
    if kind == 5:
        return f"{name}=vault:v1:{c.b64bytes(c.r.randint(30, 60))}"
    if kind == 6:
        return f"{name}=ENC({c.b64bytes(c.r.randint(24, 48))})"
    if kind == 7:
        return f"{name}: '{{cipher}}{c.hexs(c.pick([64, 96, 128]))}'"
    if kind == 8:
        return f"{name.upper().replace('-', '_')}=\"encrypted:{c.b64bytes(c.r.randint(80, 120))}\""
    return f"\"{name}\": \"EJ[1:{c.b64bytes(32)}:{c.b64bytes(24)}:{c.b64bytes(c.r.randint(20, 40))}]\""


def hash_lookalike(c):
    u = c.user()
    kind = c.r.randrange(7)
    salt = c.chars(B62 + "./", 16)
    if kind == 0:
        return f"{u}:$6${salt}${c.chars(B62 + './', 86)}:19{c.r.randint(100, 999)}:0:99999:7:::"
    if kind == 1:
        return f"{u}:$apr1${salt[:8]}${c.chars(B62 + './', 22)}"
    if kind == 2:
        return f"{u}:$2y$10${c.chars(B62 + './', 53)}"
    if kind == 3:
        return f"{u}:{{SSHA}}{c.b64bytes(24)}"
    if kind == 4:
        return f"{u}:$argon2id$v=19$m=65536,t=3,p=4${c.b64bytes(16).rstrip('=')}${c.b64bytes(32).rstrip('=')}"
    if kind == 5:
        return f"\"{u}\" \"SCRAM-SHA-256$4096:{c.b64bytes(16)}${c.b64bytes(32)}:{c.b64bytes(32)}\""
    return f"{u}:$y$j9T${salt}${c.chars(B62 + './', 43)}:19{c.r.randint(100, 999)}:0:99999:7:::"


def doc_example(c):
    name = case_name(c, c.pick(SECRET_NAMES))
    forms = [
        f"export {name.upper().replace('-', '_')}=<your-{name.lower().replace('_', '-')}>",
        f"{name}: YOUR_{name.upper().replace('-', '_')}_HERE",
        f"# Example: {c.pick(TOOLS)} --token EXAMPLE_TOKEN_{c.chars(string.ascii_uppercase, 6)}",
        f"{name} = \"example-{name.lower()}\"  # example value, replace it",
        f"For example: AKIA{c.chars(string.ascii_uppercase, 12)}EXAMPLE",
        f"{name}=xxxxxxxxxxxxxxxxxxxxxxxx",
        f"{name}: \"********\"",
        f"curl -u username:password https://{c.host()}/api",
        f"postgres://user:password@localhost:5432/mydb",
        f"{name}: \"{{{{ {name.lower()} }}}}\"",
        f"e.g. `{c.pick(TOOLS)} login --password <password>`",
        f"Usage: {c.pick(TOOLS)} [--token TOKEN] [--password PASSWORD]",
        f"  -p, --password=PASSWORD   password to use when connecting",
        f"{name}: changeme  # placeholder, set in production",
        f"{name} = \"sample_{c.chars(string.ascii_lowercase, 8)}\"  # sample",
        f"Example response: {{\"access_token\": \"EXAMPLE\", \"token_type\": \"bearer\"}}",
        f"{name}=REPLACE_ME",
        f"{name}: dummy",
    ]
    return c.pick(forms)


def whole_lookalike_file(c):
    """Whole copies with nothing secret: logs, code, manifests, READMEs."""
    h, u, d = c.host(), c.user(), c.dbname()
    kind = c.r.randrange(6)
    if kind == 0:
        return "\n".join(f"2024-0{c.r.randint(1, 9)}-1{c.r.randint(0, 9)}T1{c.r.randint(0, 9)}:0{c.r.randint(0, 9)}:00Z "
                         f"{c.pick(['INFO', 'WARN', 'DEBUG'])} request_id={c.uuid()} path=/api/{d} status={c.pick([200, 201, 404])} "
                         f"duration_ms={c.r.randint(1, 900)}" for _ in range(c.r.randint(3, 8))) + "\n"
    if kind == 1:
        return (f"def check_password(user, candidate):\n    \"\"\"Compare a candidate with the stored hash.\"\"\"\n"
                f"    stored = user.password_hash\n    return hasher.verify(stored, candidate)\n\n"
                f"def reset_token_expired(token):\n    return token.created_at < now() - timedelta(hours=1)\n")
    if kind == 2:
        return (f"apiVersion: apps/v1\nkind: Deployment\nmetadata:\n  name: {d}\nspec:\n  template:\n    spec:\n"
                f"      containers:\n        - name: {d}\n          image: ghcr.io/acme/{d}@sha256:{c.hexs(64)}\n"
                f"          envFrom:\n            - secretRef:\n                name: {d}-env\n")
    if kind == 3:
        return (f"## Configuration\n\nSet `API_TOKEN` in your environment before running:\n\n```sh\n"
                f"export API_TOKEN=<token from the dashboard>\n{c.pick(TOOLS)} sync --token \"$API_TOKEN\"\n```\n")
    if kind == 4:
        return "\n".join(x.format(h=h) for x in c.r.sample(ORDINARY_COMMANDS, c.r.randint(3, 7))) + "\n"
    return (f"PASSWORD_MIN_LENGTH = 12\nPASSWORD_HASHERS = [\"argon2\", \"bcrypt\"]\nTOKEN_TTL_SECONDS = 3600\n"
            f"SESSION_COOKIE_NAME = \"{d}_session\"\nAUTH_USER_MODEL = \"accounts.User\"\n")


def id_lookalike(c):
    """Object ids and published keys: prefixed like tokens, but no secret."""
    crockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
    forms = [
        lambda: f"{c.pick(['cus', 'ch', 'pi', 'in', 'prod', 'price', 'evt', 'sub', 'txn', 'po'])}_{c.b62(c.pick([14, 24]))}",
        lambda: f"{c.pick(['user', 'org', 'sess', 'inv', 'msg', 'team'])}_{c.b62(27)}",
        lambda: f"{c.pick(['order', 'item', 'job', 'run', 'doc'])}_{c.chars(crockford, 26)}",
        lambda: f"\"id\": \"{c.pick(['evt', 'usr', 'req', 'msg'])}_{c.hexs(32)}\"",
        lambda: f"Stripe.setPublishableKey('pk_{c.pick(['live', 'test'])}_{c.b62(99)}');",
        lambda: f"publishable_key: pk_{c.pick(['live', 'test'])}_{c.b62(c.pick([24, 34, 99]))}",
        lambda: f"GET /v1/charges/ch_{c.b62(24)} 200 {c.r.randint(20, 900)}ms",
        lambda: f"request-id: req_{c.b62(14)}",
        lambda: f"commit-{c.hexs(40)}",
        lambda: f"layer_{c.hexs(64)}.tar.gz",
    ]
    return c.pick(forms)()


# ---------------------------------------------------------------------------
def build(seed=SEED):
    c = Corpus(seed)
    cmd = Commands(c)
    # Secrets
    c.many(160, "cmd-option", True, cmd.option)
    c.many(60, "cmd-short-option", True, cmd.short_option)
    c.many(70, "cmd-user-password", True, cmd.user_password)
    c.many(50, "cmd-scheme-inline", True, cmd.scheme_inline)
    c.many(80, "cmd-secret-store", True, cmd.store)
    c.many(50, "cmd-piped", True, cmd.piped)
    c.many(70, "cmd-new-password", True, cmd.new_password)
    c.many(60, "cmd-script", True, cmd.script)
    c.many(160, "config-line", True, lambda: config_secret(c))
    c.many(150, "code-assignment", True, lambda: code_secret(c))
    c.many(90, "config-file", True, lambda: config_file_secret(c))
    c.many(110, "credential-file", True, lambda: credential_file(c))
    c.many(90, "connection-string", True, lambda: connection_string(c))
    c.many(100, "token-bare", True, lambda: bare_token(c))
    c.many(60, "token-compound", True, lambda: compound_token(c))
    c.many(50, "token-checksum", True, lambda: checksum_token(c))
    c.many(60, "encoded-secret", True, lambda: encoded_secret(c))
    c.many(110, "prose-secret", True, lambda: prose_secret(c))
    c.many(240, "private-key", True, lambda: private_key(c))
    # Look-alikes
    c.many(300, "cmd-lookalike", False, lambda: command_lookalikes(c))
    c.many(250, "config-lookalike", False, lambda: config_lookalike(c))
    c.many(80, "config-file-lookalike", False, lambda: config_file_lookalike(c))
    c.many(250, "token-lookalike", False, lambda: token_lookalike(c))
    c.many(140, "ciphertext", False, lambda: ciphertext(c))
    c.many(160, "public-material", False, lambda: public_lookalike(c))
    c.many(100, "password-hash", False, lambda: hash_lookalike(c))
    c.many(120, "doc-example", False, lambda: doc_example(c))
    c.many(130, "policy-text", False, lambda: prose_lookalike(c))
    c.many(80, "whole-file-lookalike", False, lambda: whole_lookalike_file(c))
    c.many(120, "id-lookalike", False, lambda: id_lookalike(c))
    return c.items


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--write", metavar="DIR", help="write one JSONL file per class into DIR")
    args = parser.parse_args()
    items = build()
    if args.write:
        os.makedirs(args.write, exist_ok=True)
        by_class = collections.defaultdict(list)
        for item in items:
            by_class[item["class"]].append(item)
        for cls, group in by_class.items():
            with open(os.path.join(args.write, cls + ".jsonl"), "w", encoding="utf-8") as out:
                for item in group:
                    out.write(json.dumps(item, ensure_ascii=False) + "\n")
    counts = collections.Counter((i["secret"], i["form"]) for i in items)
    print(f"{len(items)} items: secrets {counts[(True, 'line')]} line + {counts[(True, 'multi')]} multi, "
          f"look-alikes {counts[(False, 'line')]} line + {counts[(False, 'multi')]} multi")


if __name__ == "__main__":
    sys.exit(main())
