"""The kind of secret each upstream rule finds, as users read it.

A kind starts with the provider's name as users know it and stays short: it is
shown in the interface and becomes a placeholder such as <GITHUB_TOKEN>.
Kinds are derived from the upstream names, with a table of provider names and
a table of whole kinds where the derived one would read badly.
"""

# Words that keep their own spelling inside a kind.
ACRONYMS = {
    "api": "API", "id": "ID", "oauth": "OAuth", "ca": "CA", "aws": "AWS", "url": "URL",
    "uri": "URI", "scim": "SCIM", "cli": "CLI", "cicd": "CI/CD", "rest": "REST", "jwt": "JWT",
    "mws": "MWS", "kubernetes": "Kubernetes", "pixie": "Pixie",
}

# gitleaks id prefix -> provider; the longest matching prefix wins.
GITLEAKS_PROVIDERS = {
    "1password": "1Password", "adafruit": "Adafruit", "adobe": "Adobe", "age": "Age",
    "airtable": "Airtable", "algolia": "Algolia", "alibaba": "Alibaba Cloud",
    "anthropic": "Anthropic", "artifactory": "Artifactory", "asana": "Asana",
    "atlassian": "Atlassian", "authress": "Authress", "aws": "AWS",
    "aws-amazon-bedrock": "Amazon Bedrock", "azure-ad": "Azure AD", "beamer": "Beamer",
    "bitbucket": "Bitbucket", "bittrex": "Bittrex", "cisco-meraki": "Cisco Meraki",
    "clickhouse-cloud": "ClickHouse Cloud", "clojars": "Clojars", "cloudflare": "Cloudflare",
    "codecov": "Codecov", "cohere": "Cohere", "coinbase": "Coinbase", "confluent": "Confluent",
    "contentful": "Contentful", "databricks": "Databricks", "datadog": "Datadog",
    "defined-networking": "Defined Networking", "digitalocean": "DigitalOcean",
    "discord": "Discord", "doppler": "Doppler", "droneci": "Drone CI", "dropbox": "Dropbox",
    "duffel": "Duffel", "dynatrace": "Dynatrace", "easypost": "EasyPost", "etsy": "Etsy",
    "facebook": "Facebook", "fastly": "Fastly", "finicity": "Finicity", "finnhub": "Finnhub",
    "flickr": "Flickr", "flutterwave": "Flutterwave", "flyio": "Fly.io", "frameio": "Frame.io",
    "freemius": "Freemius", "freshbooks": "FreshBooks", "gcp": "Google Cloud",
    "github": "GitHub", "gitlab": "GitLab", "gitter": "Gitter", "gocardless": "GoCardless",
    "grafana": "Grafana", "grafana-cloud": "Grafana Cloud", "harness": "Harness",
    "hashicorp-tf": "Terraform", "heroku": "Heroku", "hubspot": "HubSpot",
    "huggingface": "Hugging Face", "infracost": "Infracost", "intercom": "Intercom",
    "intra42": "42 Intra", "jfrog": "JFrog", "kraken": "Kraken", "kubernetes": "Kubernetes",
    "kucoin": "KuCoin", "launchdarkly": "LaunchDarkly", "linear": "Linear",
    "linkedin": "LinkedIn", "lob": "Lob", "looker": "Looker", "mailchimp": "Mailchimp",
    "mailgun": "Mailgun", "mapbox": "Mapbox", "mattermost": "Mattermost", "maxmind": "MaxMind",
    "messagebird": "MessageBird", "microsoft-teams": "Microsoft Teams", "netlify": "Netlify",
    "new-relic": "New Relic", "notion": "Notion", "npm": "npm", "nuget": "NuGet",
    "nytimes": "New York Times", "octopus-deploy": "Octopus Deploy", "okta": "Okta",
    "openai": "OpenAI", "openshift": "OpenShift", "perplexity": "Perplexity", "plaid": "Plaid",
    "planetscale": "PlanetScale", "postman": "Postman", "prefect": "Prefect",
    "privateai": "Private AI", "pulumi": "Pulumi", "pypi": "PyPI", "rapidapi": "RapidAPI",
    "readme": "ReadMe", "rubygems": "RubyGems", "scalingo": "Scalingo", "sendbird": "Sendbird",
    "sendgrid": "SendGrid", "sendinblue": "Sendinblue", "sentry": "Sentry",
    "settlemint": "SettleMint", "shippo": "Shippo", "shopify": "Shopify", "sidekiq": "Sidekiq",
    "slack": "Slack", "snyk": "Snyk", "sonar": "SonarQube", "sourcegraph": "Sourcegraph",
    "square": "Square", "squarespace": "Squarespace", "stripe": "Stripe",
    "sumologic": "Sumo Logic", "telegram": "Telegram", "travisci": "Travis CI",
    "twilio": "Twilio", "twitch": "Twitch", "twitter": "Twitter", "typeform": "Typeform",
    "vault": "Vault", "yandex": "Yandex", "zendesk": "Zendesk",
}

GITLEAKS_KINDS = {
    "airtable-personnal-access-token": "Airtable token",
    "authress-service-client-access-key": "Authress access key",
    "aws-access-token": "AWS access key",
    "aws-amazon-bedrock-api-key-long-lived": "Amazon Bedrock API key",
    "aws-amazon-bedrock-api-key-short-lived": "Amazon Bedrock API key",
    "digitalocean-pat": "DigitalOcean token",
    "dropbox-long-lived-api-token": "Dropbox API token",
    "dropbox-short-lived-api-token": "Dropbox API token",
    "curl-auth-header": "Authorization header",
    "curl-auth-user": "Credentials",
    "facebook-secret": "Facebook app secret",
    "generic-api-key": "Secret",
    "github-app-token": "GitHub token",
    "github-fine-grained-pat": "GitHub token",
    "github-oauth": "GitHub token",
    "github-pat": "GitHub token",
    "github-refresh-token": "GitHub token",
    "gitlab-oauth-app-secret": "GitLab OAuth app secret",
    "gitlab-pat": "GitLab token",
    "gitlab-pat-routable": "GitLab token",
    "gitlab-ptt": "GitLab pipeline trigger token",
    "gitlab-rrt": "GitLab runner registration token",
    "gitlab-runner-authentication-token": "GitLab runner token",
    "gitlab-runner-authentication-token-routable": "GitLab runner token",
    "heroku-api-key-v2": "Heroku API key",
    "jwt": "JWT",
    "jwt-base64": "JWT",
    "kubernetes-secret-yaml": "Kubernetes secret",
    "lob-pub-api-key": "Lob publishable API key",
    "mailgun-pub-key": "Mailgun public key",
    "microsoft-teams-webhook": "Microsoft Teams webhook",
    "nuget-config-password": "NuGet password",
    "private-key": "Private key",
    "sidekiq-sensitive-url": "Sidekiq URL",
    "slack-webhook-url": "Slack webhook",
    "stripe-access-token": "Stripe secret key",
    "telegram-bot-api-token": "Telegram bot token",
}

# Nosey Parker name prefix -> provider; the longest matching prefix wins.
NP_PROVIDERS = {
    "Adafruit IO": "Adafruit IO", "Adobe": "Adobe", "Age": "Age", "Anthropic": "Anthropic",
    "Artifactory": "Artifactory", "Atlassian": "Atlassian", "Auth0": "Auth0", "AWS": "AWS",
    "AWS AppSync": "AWS AppSync", "Amazon MWS": "Amazon MWS", "Azure": "Azure",
    "Azure DevOps": "Azure DevOps", "Azure App Configuration": "Azure App Configuration",
    "Bitbucket": "Bitbucket", "Blynk": "Blynk", "CodeClimate": "Code Climate",
    "crates.io": "crates.io", "Databricks": "Databricks", "Dependency-Track": "Dependency-Track",
    "DigitalOcean": "DigitalOcean", "Django": "Django", "Docker Hub": "Docker Hub",
    "Doppler": "Doppler", "Dropbox": "Dropbox", "Dynatrace": "Dynatrace",
    "Facebook": "Facebook", "Figma": "Figma", "Firecrawl": "Firecrawl", "Gitalk": "Gitalk",
    "GitHub": "GitHub", "GitLab": "GitLab", "Google": "Google", "Grafana": "Grafana",
    "Grafana Cloud": "Grafana Cloud", "Groq": "Groq", "Hashicorp Vault": "Vault",
    "Heroku": "Heroku", "HuggingFace": "Hugging Face", "Jenkins": "Jenkins",
    "Jina Search Foundation": "Jina", "Kagi": "Kagi", "Kubernetes": "Kubernetes",
    "LinkedIn": "LinkedIn", "MailChimp": "Mailchimp", "Mailgun": "Mailgun", "Mapbox": "Mapbox",
    "Microsoft Teams": "Microsoft Teams", "NASA": "NASA", "New Relic": "New Relic",
    "NPM": "npm", "NuGet": "NuGet", "Okta": "Okta", "OpenAI": "OpenAI",
    "particle.io": "Particle", "Postman": "Postman", "Postmark": "Postmark", "PyPI": "PyPI",
    "React App": "React app", "RubyGems": "RubyGems", "Salesforce": "Salesforce",
    "Sauce": "Sauce Labs", "SendGrid": "SendGrid", "Shopify": "Shopify", "Slack": "Slack",
    "SonarQube": "SonarQube", "Sourcegraph": "Sourcegraph", "Square": "Square",
    "StackHawk": "StackHawk", "Stripe": "Stripe", "Tavily": "Tavily", "TeamCity": "TeamCity",
    "Telegram": "Telegram", "ThingsBoard": "ThingsBoard", "TrueNAS": "TrueNAS",
    "Twilio": "Twilio", "Twitch": "Twitch", "Twitter": "Twitter", "WireGuard": "WireGuard",
}

NP_KINDS = {
    "np.age.2": "Age secret key",
    "np.atlassian.1": "Atlassian API token",
    "np.databricks.1": "Databricks token",
    "np.aws.2": "AWS secret key",
    "np.aws.6": "AWS secret key",
    "np.azure.1": "Azure storage key",
    "np.azure.2": "Azure App Configuration secret",
    "np.azure.3": "Azure DevOps token",
    "np.azure.4": "Azure DevOps token",
    "np.auth0.1": "Auth0 client secret",
    "np.blynk.8": "Blynk client secret",
    "np.blynk.9": "Blynk client secret",
    "np.digitalocean.2": "DigitalOcean token",
    "np.dockerhub.1": "Docker Hub token",
    "np.facebook.1": "Facebook app secret",
    "np.figma.1": "Figma token",
    "np.generic.1": "Secret",
    "np.generic.2": "API key",
    "np.generic.3": "Password",
    "np.generic.4": "Password",
    "np.generic.5": "Password",
    "np.generic.6": "Password",
    "np.generic.7": "Password",
    "np.generic.8": "Password",
    "np.generic.9": "Secret",
    "np.generic.10": "Connection string",
    "np.generic.11": "Password",
    "np.generic.12": "Password",
    "np.generic.13": "Password",
    "np.generic.14": "Password",
    "np.generic.15": "Secret",
    "np.generic.16": "Secret",
    "np.gitalk.1": "Gitalk client secret",
    "np.github.1": "GitHub token",
    "np.github.2": "GitHub token",
    "np.github.3": "GitHub token",
    "np.github.4": "GitHub token",
    "np.github.6": "GitHub client secret",
    "np.github.7": "GitHub token",
    "np.gitlab.2": "GitLab token",
    "np.google.2": "Google client secret",
    "np.google.3": "Google client secret",
    "np.google.4": "Google OAuth token",
    "np.google.6": "Google client secret",
    "np.gradle.1": "Gradle password",
    "np.http.1": "Authorization header",
    "np.http.2": "Authorization header",
    "np.huggingface.1": "Hugging Face token",
    "np.jenkins.1": "Jenkins token",
    "np.jenkins.2": "Jenkins admin password",
    "np.jwt.1": "JWT",
    "np.jwt.2": "JWT secret",
    "np.jwt.3": "JWT secret",
    "np.kubernetes.1": "Kubernetes bootstrap token",
    "np.kubernetes.2": "Kubernetes bootstrap token",
    "np.linkedin.2": "LinkedIn client secret",
    "np.mapbox.2": "Mapbox secret token",
    "np.mapbox.3": "Mapbox temporary token",
    "np.mongodb.1": "MongoDB password",
    "np.netrc.1": "netrc password",
    "np.npm.1": "npm token",
    "np.odbc.1": "ODBC password",
    "np.pem.1": "Private key",
    "np.pem.2": "Private key",
    "np.phpmailer.1": "PHPMailer password",
    "np.postgres.1": "PostgreSQL password",
    "np.psexec.1": "PsExec password",
    "np.shopify.2": "Shopify app secret",
    "np.shopify.3": "Shopify access token",
    "np.shopify.4": "Shopify access token",
    "np.shopify.5": "Shopify access token",
    "np.slack.3": "Slack webhook",
    "np.stripe.1": "Stripe secret key",
    "np.stripe.2": "Stripe test key",
    "np.twitter.2": "Twitter API secret",
    "np.vmware.1": "VMware password",
}


# Kinds that name no provider: the rules of "any password", "any secret".
GENERIC_KINDS = {"API key", "Authorization header", "Connection string", "Credentials",
                 "Password", "Secret"}


def _words(words):
    return " ".join(ACRONYMS.get(w.lower(), w.lower()) for w in words)


def _provider(prefixes, words, sep):
    for n in range(len(words), 0, -1):
        key = sep.join(words[:n])
        if key in prefixes:
            return prefixes[key], words[n:]
    raise SystemExit(f"no provider name for {sep.join(words)!r}: add it to the table")


def gitleaks_kind(rule_id):
    if rule_id in GITLEAKS_KINDS:
        return GITLEAKS_KINDS[rule_id]
    provider, rest = _provider(GITLEAKS_PROVIDERS, rule_id.split("-"), "-")
    return f"{provider} {_words(rest)}".strip()


def noseyparker_kind(rule_id, name):
    if rule_id in NP_KINDS:
        return NP_KINDS[rule_id]
    name = name.split(" (")[0]
    provider, rest = _provider(NP_PROVIDERS, name.split(" "), " ")
    return f"{provider} {_words(rest)}".strip()
