/*
 * Checks how the configuration is loaded from a settings store: which overrides are taken, how
 * they are trimmed, and when the built-in value stays. Each test writes raw values to an INI file
 * in a temporary directory of its own, loads the configuration and compares it with the expected
 * text or the built-in one. The rules for URLs are checked through a table of cases.
 */
#include "api/Config.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

class ConfigTest : public testing::Test {
protected:
    // Declared before `store`, whose initialiser needs its path. Members are destroyed in reverse
    // order, so the settings object is gone before the directory is removed.
    QTemporaryDir dir;
    QSettings store{dir.filePath("defaults.ini"), QSettings::IniFormat};

    void set(std::string_view key, const QVariant &value)
    {
        // The length is passed along because a string_view need not end in a zero byte.
        store.setValue(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), value);
    }
};

TEST_F(ConfigTest, WithoutOverridesLoadsTheBuiltInConfiguration)
{
    EXPECT_EQ(Config::load(store), Config::default_());
    EXPECT_EQ(Config::default_().apiBase.scheme(), "https");
    EXPECT_FALSE(Config::default_().apiBase.host().empty());
    EXPECT_EQ(Config::default_().supabaseURL.scheme(), "https");
}

TEST_F(ConfigTest, KeysAreThoseOfTheUserDefaults)
{
    // Written out as literals because a changed key would leave overrides stored under the old one
    // unread.
    EXPECT_EQ(Config::apiBaseKey, "taldo.apiBase");
    EXPECT_EQ(Config::supabaseURLKey, "taldo.supabaseURL");
    EXPECT_EQ(Config::supabaseAnonKeyKey, "taldo.supabaseAnonKey");
}

TEST_F(ConfigTest, HttpsOverrideIsTrimmedAndKeepsItsPath)
{
    set(Config::apiBaseKey, "  https://staging.example.org/api/ \n");
    const Config config = Config::load(store);
    // The outer spaces and the line feed go, but the slash at the end of the path stays.
    EXPECT_EQ(config.apiBase.text(), "https://staging.example.org/api/");
    EXPECT_EQ(config.apiBase.qurl().path(), "/api/");
    EXPECT_EQ(config.supabaseURL, Config::default_().supabaseURL);
}

struct UrlCase {
    const char *name;
    const char *override;
    const char *expected; // nullptr: the built-in URL stays
};

// Joins the store of the fixture above with one table row per test.
class ConfigUrlTest : public ConfigTest, public testing::WithParamInterface<UrlCase> {};

TEST_P(ConfigUrlTest, AppliesOrIgnoresTheOverride)
{
    set(Config::supabaseURLKey, GetParam().override);
    const Config config = Config::load(store);
    // A refused override must give the built-in URL, not an empty one or an exception.
    if (GetParam().expected)
        EXPECT_EQ(config.supabaseURL.text(), GetParam().expected);
    else
        EXPECT_EQ(config.supabaseURL, Config::default_().supabaseURL);
}

// Plain http passes only for local hosts, whatever the case of the scheme; "localhost.example.org"
// merely begins like one and is refused. The last argument names each test after its row, so the
// names must be unique and hold only ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Overrides, ConfigUrlTest,
    testing::Values(UrlCase{"UpperCaseSchemeLocalHostAndPortKeptAsTyped", "HTTP://LOCALHOST:54321",
                            "HTTP://LOCALHOST:54321"},
                    UrlCase{"MixedCaseHttps", "hTTpS://Auth.Example.org", "hTTpS://Auth.Example.org"},
                    UrlCase{"PlainHttpOnLoopbackAddress", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
                    UrlCase{"PlainHttpOnAnyAddressOf127Slash8", "http://127.45.0.9", "http://127.45.0.9"},
                    UrlCase{"PlainHttpOnIPv6Loopback", "http://[::1]:9000", "http://[::1]:9000"},
                    UrlCase{"PlainHttpOnRemoteHostIsRefused", "http://auth.example.org", nullptr},
                    UrlCase{"PlainHttpOnLanAddressIsRefused", "http://192.168.1.10:8080", nullptr},
                    UrlCase{"PlainHttpOnLookAlikeHostIsRefused", "http://localhost.example.org", nullptr},
                    UrlCase{"HostAndPortWithoutScheme", "localhost:8080", nullptr},
                    UrlCase{"FtpScheme", "ftp://files.example.org", nullptr},
                    UrlCase{"SchemeWithoutHost", "https://", nullptr},
                    UrlCase{"Empty", "", nullptr}, UrlCase{"Blank", " \t\n ", nullptr},
                    UrlCase{"Unparseable", "https://exa mple.org", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigTest, OneValidAndOneInvalidOverride)
{
    set(Config::apiBaseKey, "https://api.example.org");
    set(Config::supabaseURLKey, "ftp://auth.example.org");
    // Each override is judged by itself: the refused ftp address does not discard the valid API
    // base.
    const Config config = Config::load(store);
    EXPECT_EQ(config.apiBase.text(), "https://api.example.org");
    EXPECT_EQ(config.supabaseURL, Config::default_().supabaseURL);
}

TEST_F(ConfigTest, KeyOverrideIsTrimmedAndABlankOneIgnored)
{
    set(Config::supabaseAnonKeyKey, " \t\n");
    // A key of white space alone counts as no override, not as an empty key.
    EXPECT_EQ(Config::load(store).supabaseAnonKey, Config::default_().supabaseAnonKey);
    set(Config::supabaseAnonKeyKey, " eyJ.abc.def\n");
    EXPECT_EQ(Config::load(store).supabaseAnonKey, "eyJ.abc.def");
}

TEST_F(ConfigTest, EqualityComparesAllThreeSettings)
{
    set(Config::supabaseAnonKeyKey, "other-key");
    // A different key alone is enough to make two configurations unequal.
    EXPECT_NE(Config::load(store), Config::default_());
    EXPECT_EQ(Config::load(store), Config::load(store));

    // `b` starts as a copy of `a`, so only the API base can make them differ, and there only the
    // case of the host.
    Config a = Config::default_();
    Config b = a;
    b.apiBase = *Url::parse("https://API.example.org");
    a.apiBase = *Url::parse("https://api.example.org");
    EXPECT_NE(a, b); // the text as typed, not Qt's lower-cased form
}

TEST_F(ConfigTest, LoadingNeverWritesToTheStore)
{
    set(Config::apiBaseKey, "ftp://nope");
    (void)Config::load(store);
    // The refused override is still in the store and no default has been written beside it.
    EXPECT_EQ(store.allKeys(), QStringList{"taldo.apiBase"});
}

} // namespace
} // namespace taldo::api
