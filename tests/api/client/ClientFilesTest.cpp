/*
 * Runs TaldoClient's file calls, uploadRide, plannedZwo and downloadFIT, and its health call
 * against a server on this machine. ClientFixture supplies the server, the client, the clock and
 * the token source; a test registers routes, makes a call through syncWait or problemOf, then
 * inspects the recorded requests. With tokenFailure set, a call that asks for a token fails, and
 * tokenCalls staying 0 shows that none was asked for. fitBytes() makes files with a correct CRC,
 * so that each broken file differs in one known way.
 */
#include "ClientFixture.h"

#include "core/fit/FitCRC.h"
#include "support/LogCapture.h"
#include "support/HangGuard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

namespace taldo::api {
namespace {

using namespace std::chrono_literals;

const char *const uploadJSON = R"({"activity":{"duplicates":[],"duration_s":60,"findings":[],"id":"act-9","indoor":true,
  "ingest":{"devices":[],"imported_at":"t"},"laps":[],"source":"trainer","sport":"ride","start_time":"t",
  "sync":"s","tss_from":[]},"planned_id":"p1"})";

// Parsed from upper case, while rideText is lower case: the form field and the file name must
// carry the lower-case text.
const core::Uuid rideId = *core::Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const std::string rideText = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

// `length` bytes that end with their own CRC: a whole FIT file to the check.
QByteArray fitBytes(std::size_t length)
{
    // length must be at least 2, because the subtraction is unsigned and would wrap. Neighbouring
    // bytes differ by 7 modulo 256, so this filling holds no CR LF pair (13, 10) to upset the line
    // counts.
    std::vector<std::uint8_t> bytes(length - 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::uint16_t crc = core::FitCRC::crc(bytes);
    // Low byte first, the order in which a FIT file stores its CRC.
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<std::uint8_t> vec(const QByteArray &b)
{
    return {b.begin(), b.end()};
}

// The form as a browser engine's multipart reader sees it: fields as texts,
// the file as {name, type, base64}.
QJsonObject formDataOf(const QByteArray &body, const QByteArray &boundary)
{
    // The directory is deleted when this function returns, so node must finish before that. The
    // body goes through a file because it is binary and may hold zero bytes, which a program
    // argument cannot.
    QTemporaryDir dir;
    QFile file(dir.filePath("body"));
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();
    const char *script = R"(
const fs = require('fs');
const [file, boundary] = process.argv.slice(1);
const r = new Response(fs.readFileSync(file), {headers: {'content-type': 'multipart/form-data; boundary=' + boundary}});
r.formData().then(async (fd) => {
  const out = {};
  for (const [k, v] of fd.entries())
    out[k] = typeof v === 'string' ? v
      : {name: v.name, type: v.type, base64: Buffer.from(await v.arrayBuffer()).toString('base64')};
  console.log(JSON.stringify(out));
}).catch((e) => { console.error(String(e)); process.exit(1); });
)";
    QProcess node;
    // With -e there is no script path in process.argv, so slice(1) gives the file and the
    // boundary. The test needs a node on the PATH that has Response built in.
    node.start("node", {"-e", script, file.fileName(), QString::fromUtf8(boundary)});
    // Covers a node that does not start, hangs or exits with an error. The empty object returned
    // makes the caller's field checks fail as well.
    if (!node.waitForFinished(taldo::test::hangGuardMs) || node.exitCode() != 0) {
        ADD_FAILURE() << "node could not read the form: " << node.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

using ClientFilesTest = ClientFixture;

TEST_F(ClientFilesTest, TheUploadIsAMultipartFormLineByLine)
{
    server.route("POST", "/api/v1/trainer/activities", Reply::json(201, uploadJSON));
    struct Row {
        std::optional<std::string> planned;
        std::optional<std::string> protocol;
        std::size_t fitSize;
        // Number of CR LF pairs in the body: 4 for each text field and 6 for the file part with
        // the closing boundary. ride_id alone gives 4 + 6 = 10, a second field 14, a third 18.
        int lines;
    };
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt, 40, 10},
        {"", std::nullopt, 40, 14},
        {"p1", "t1", 40, 18},
        {std::nullopt, std::nullopt, 0, 10},
    };
    QByteArrayList boundaries;
    for (const auto &row : rows) {
        const QByteArray fit = row.fitSize ? fitBytes(row.fitSize) : QByteArray();
        const TrainerUploadOut out = runtime::syncWait(client.uploadRide(vec(fit), rideId, row.planned, row.protocol));
        EXPECT_EQ(out.activity.id, "act-9");
        const auto &request = server.requests().back();
        EXPECT_EQ(ourHeaders(request), "accept,content-type,authorization");
        const QByteArray type = request.header("Content-Type").value_or("");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=taldo-"));
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // The prefix taldo- has 6 characters and a UUID text 36. The next line upper-cases all of
        // it and restores the prefix, so it holds only if the UUID part is upper case.
        EXPECT_EQ(boundary.size(), 6 + 36);
        EXPECT_EQ(boundary, boundary.toUpper().replace("TALDO-", "taldo-"));
        boundaries.append(boundary);

        QByteArray expected;
        const auto field = [&](const char *name, const std::string &value) {
            expected += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                        QByteArray::fromStdString(value) + "\r\n";
        };
        field("ride_id", rideText);
        if (row.planned)
            field("planned_id", *row.planned);
        if (row.protocol)
            field("protocol_id", *row.protocol);
        expected += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"taldo-revavez-" +
                    QByteArray::fromStdString(rideText) + ".fit\"\r\nContent-Type: application/vnd.ant.fit\r\n\r\n" +
                    fit + "\r\n--" + boundary + "--\r\n";
        EXPECT_EQ(request.body, expected);
        EXPECT_EQ(request.body.count("\r\n"), row.lines);

        const QJsonObject form = formDataOf(request.body, boundary);
        EXPECT_EQ(form.value("ride_id").toString().toStdString(), rideText);
        // Tells an absent planned_id from an empty one; the text comparison on the next line sees
        // both as empty.
        EXPECT_EQ(form.contains("planned_id"), row.planned.has_value());
        EXPECT_EQ(form.value("planned_id").toString().toStdString(), row.planned.value_or(""));
        EXPECT_EQ(form.value("protocol_id").toString().toStdString(), row.protocol.value_or(""));
        const QJsonObject file = form.value("file").toObject();
        EXPECT_EQ(file.value("name").toString().toStdString(), "taldo-revavez-" + rideText + ".fit");
        EXPECT_EQ(file.value("type").toString(), "application/vnd.ant.fit");
        EXPECT_EQ(QByteArray::fromBase64(file.value("base64").toString().toLatin1()), fit);
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(ClientFilesTest, AnUploadWithoutTokenSendsNothing)
{
    tokenFailure = std::make_exception_ptr(Problem(401, "Not signed in"));
    EXPECT_EQ(problemOf(client.uploadRide(vec(fitBytes(40)), rideId, std::nullopt, std::nullopt)),
              Problem(401, "Not signed in"));
    // A token failure must end the call before a request goes out.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientFilesTest, TheZwoDownloadReadsTextWithReplacementCharacters)
{
    // The slash in s/1 is part of the id and must arrive as %2F. The byte 0xFF is not valid UTF-8
    // and comes back as U+FFFD, written EF BF BD; the valid é before it is unchanged.
    server.route("GET", "/api/v1/planning/sessions/s%2F1/workout.zwo",
                 Reply::text(200, "<workout_file>Caf\xc3\xa9 \xff</workout_file>", "application/xml"));
    EXPECT_EQ(runtime::syncWait(client.plannedZwo("s/1")), "<workout_file>Café \xEF\xBF\xBD</workout_file>");
    EXPECT_EQ(server.requests().back().header("Accept"), "application/xml");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-1");
}

TEST_F(ClientFilesTest, TheFitDownloadChecksWhatArrives)
{
    // Both files carry a correct CRC: 15 bytes pass and 14 are refused for their length alone.
    server.route("GET", "/sb/storage/ok.fit", Reply::bytes(200, fitBytes(15)));
    server.route("GET", "/sb/storage/short.fit", Reply::bytes(200, fitBytes(14)));
    QByteArray corrupt = fitBytes(100);
    // One flipped bit, with the length and the stored CRC left as they were, so only the CRC
    // comparison can notice.
    corrupt[50] = static_cast<char>(corrupt[50] ^ 1);
    server.route("GET", "/sb/storage/corrupt.fit", Reply::bytes(200, corrupt));
    server.route("GET", "/sb/storage/forbidden.fit", Reply::json(403, R"({"title":"Enlace caducado"})"));

    // A token request would now fail, so the successful download shows that none was needed.
    tokenFailure = std::make_exception_ptr(Problem(401, "Not signed in"));
    EXPECT_EQ(runtime::syncWait(client.downloadFIT("storage/ok.fit?token=abc&x=1")), vec(fitBytes(15)));
    const auto &request = server.requests().back();
    EXPECT_EQ(request.target, "/sb/storage/ok.fit?token=abc&x=1");
    EXPECT_EQ(request.header("Accept"), "application/octet-stream");
    EXPECT_EQ(request.header("Authorization"), std::nullopt);
    EXPECT_EQ(request.header("apikey"), std::nullopt);

    EXPECT_EQ(problemOf(client.downloadFIT("/storage/short.fit")), Problem(422, "Archivo FIT inválido"));
    EXPECT_EQ(problemOf(client.downloadFIT("storage/corrupt.fit")), Problem(422, "Archivo FIT inválido"));
    EXPECT_EQ(problemOf(client.downloadFIT("storage/forbidden.fit")), Problem(403, "Enlace caducado"));
    EXPECT_EQ(tokenCalls, 0);
}

TEST_F(ClientFilesTest, ASignedLinkIsAbsoluteOrJoinedOntoTheAuthBase)
{
    server.route("GET", "/sb/storage/ok.fit", Reply::bytes(200, fitBytes(20)));
    server.route("GET", "/elsewhere/ok.fit", Reply::bytes(200, fitBytes(20)));
    const auto upper = server.url("/elsewhere/ok.fit?sig=1").replace("http://", "HTTP://").toStdString();
    runtime::syncWait(client.downloadFIT(upper));
    EXPECT_EQ(server.requests().back().target, "/elsewhere/ok.fit?sig=1");

    // Joining drops trailing slashes and an old query of the auth base, as well as the link's
    // leading slash.
    const TaldoClient slashes = makeClient(config("/api", "/sb///"));
    runtime::syncWait(slashes.downloadFIT("storage/ok.fit"));
    EXPECT_EQ(server.requests().back().target, "/sb/storage/ok.fit");
    const TaldoClient authQuery = makeClient(config("/api", "/sb?old=1"));
    runtime::syncWait(authQuery.downloadFIT("/storage/ok.fit"));
    EXPECT_EQ(server.requests().back().target, "/sb/storage/ok.fit");
}

// The link carries its own signature: plain http only to this machine,
// whether the link is absolute or joined onto the auth base.
TEST_F(ClientFilesTest, ASignedLinkIsHttpsOrOnThisMachine)
{
    // The refused link is named in the detail without its query, where the signature is.
    EXPECT_EQ(problemOf(client.downloadFIT("http://files.example.org/r/1.fit?sig=SECRET")),
              Problem(400, "Invalid request", "http://files.example.org/r/1.fit"));
    const TaldoClient plainAuth =
        makeClient(Config{*Url::parse(server.url("/api/").toStdString()),
                          *Url::parse("http://auth.example.org/sb"), "anon.key.jwt"});
    EXPECT_EQ(problemOf(plainAuth.downloadFIT("storage/1.fit?sig=SECRET")),
              Problem(400, "Invalid request", "storage/1.fit"));
    EXPECT_TRUE(server.requests().empty());

    // Another server on this machine, reached through a redirect: the link
    // holds no credential of the athlete's, so it is followed.
    LoopbackServer storage;
    storage.route("GET", "/bucket/1.fit", Reply::bytes(200, fitBytes(20)));
    server.route("GET", "/sb/storage/1.fit",
                 Reply::json(302, "").header("Location", storage.url("/bucket/1.fit").toUtf8()));
    EXPECT_EQ(runtime::syncWait(client.downloadFIT("storage/1.fit?sig=1")), vec(fitBytes(20)));
    EXPECT_EQ(storage.count("GET", "/bucket/1.fit"), 1u);
}

// A ride's file may take longer than a record: the upload and the FIT
// download go on past the JSON deadline while bytes keep coming.
TEST_F(ClientFilesTest, RideFilesHaveTheLongerDeadline)
{
    // Answers the held request by hand: the headers first, then 10 bytes for each 20 s of the test
    // clock. The 80-byte file takes 8 pieces, 160 s in all, without a real wait. Start the client
    // call before this, because it waits for one request more than the server has seen.
    const auto drip = [&](const QByteArray &status, const QByteArray &body) {
        server.waitForRequests(server.requests().size() + 1);
        server.writeToHeld("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                           "\r\n\r\n");
        QPointer<QNetworkReply> reply;
        // Replies of earlier calls may still be children of the manager, so the unfinished one is
        // taken.
        for (QNetworkReply *each : manager.findChildren<QNetworkReply *>())
            if (!each->isFinished())
                reply = each;
        ASSERT_TRUE(reply);
        for (qsizetype sent = 0; sent < body.size(); sent += 10) {
            clock.advance(20s);
            server.writeToHeld(body.mid(sent, 10));
            const qsizetype arrived = std::min(sent + 10, body.size());
            // Wait until the piece has reached the client before the clock moves again; otherwise
            // several steps could pass without new bytes. The QPointer turns null if the reply is
            // deleted, which ends the wait.
            test::pumpUntil([&] { return !reply || reply->isFinished() || reply->bytesAvailable() >= arrived; });
        }
        server.closeHeld();
    };
    const QByteArray fit = fitBytes(80);
    server.route("GET", "/sb/storage/slow.fit", Reply::held());
    auto downloading = client.downloadFIT("storage/slow.fit");
    drip("200 OK", fit);
    EXPECT_EQ(runtime::syncWait(std::move(downloading)), vec(fit));

    server.route("POST", "/api/v1/trainer/activities", Reply::held());
    auto uploading = client.uploadRide(vec(fit), rideId, std::nullopt, std::nullopt);
    drip("201 Created", uploadJSON);
    EXPECT_EQ(runtime::syncWait(std::move(uploading)).activity.id, "act-9");
}

TEST_F(ClientFilesTest, NoSignatureReachesAnErrorOrTheLog)
{
    test::LogCapture log;
    // The missing ] makes the address unformable, and the error must still cut the link at the
    // question mark.
    const Problem unformable = problemOf(client.downloadFIT("http://[::1/rides/x.fit?token=SECRET"));
    EXPECT_EQ(unformable, Problem(400, "Invalid request", "http://[::1/rides/x.fit"));

    server.route("GET", "/sb/rides/reset.fit", Reply::resetting(Reply::Reset::afterReading));
    // A broken connection gives status 0. Qt's own error texts can contain the full address, so
    // both the description and the log are searched for the signature.
    const Problem reset = problemOf(client.downloadFIT("rides/reset.fit?token=SECRET"));
    EXPECT_EQ(reset.status, 0);
    EXPECT_EQ(reset.description().find("SECRET"), std::string::npos) << reset.description();
    EXPECT_FALSE(log.contains("SECRET"));
}

TEST_F(ClientFilesTest, HealthNeedsNoSignIn)
{
    tokenFailure = std::make_exception_ptr(Problem(401, "Not signed in"));
    server.route("GET", "/api/health", Reply::json(200, R"({"schema_hash":"abc","status":"ok"})"));
    EXPECT_EQ(runtime::syncWait(client.health()), (Health{"abc", "ok", std::nullopt}));
    EXPECT_EQ(tokenCalls, 0);
    EXPECT_EQ(server.requests().back().header("Authorization"), std::nullopt);
    // Registering the route again replaces the first answer. This one lacks schema_hash, so a 200
    // still ends as an invalid response.
    server.route("GET", "/api/health", Reply::json(200, R"({"status":"ok"})"));
    EXPECT_EQ(problemOf(client.health()).title, "Invalid response");
}

} // namespace
} // namespace taldo::api
