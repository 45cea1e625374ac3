#include "EmulatorFixture.h"
#include "StoreRequests.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <filesystem>
#include <regex>
#include <string>

using emulator_test::RawExchange;
using store_test::Request;

namespace {

std::string AllBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The text of one element of the store's XML error body, character references undone.
std::string ErrorElement(const std::string &xml, const std::string &name)
{
    std::smatch match;
    if (!std::regex_search(xml, match, std::regex("<" + name + ">([^<]*)</" + name + ">")))
        return "(no " + name + ")";
    return std::regex_replace(match[1].str(), std::regex("&#10;"), "\n");
}

class ObjectStoreTest : public EmulatorTest {
protected:
    httplib::Result Send(const Request &request) const { return store_test::Send(port_, request); }
    static Request Put(const std::string &key, const std::string &body) { return store_test::Put(key, body); }
    static Request Signer(Request request, const std::string &secret, const std::string &accessKey)
    {
        request.secret = secret;
        request.accessKey = accessKey;
        return request;
    }
};

TEST_F(ObjectStoreTest, PutGetHeadDeleteRoundTrip)
{
    const std::string body = AllBytes(3u << 20);
    auto put = Send(Put("round/trip.mp3", body));
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200) << put->body;
    const std::string etag = "\"" + QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Md5)
                                       .toHex()
                                       .toStdString() + "\"";
    EXPECT_EQ(put->get_header_value("ETag"), etag);

    auto get = Send(store_test::Bodiless("GET", "round/trip.mp3"));
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_TRUE(get->body == body) << "the object came back changed, " << get->body.size() << " bytes";
    EXPECT_EQ(get->get_header_value("Content-Type"), "audio/mpeg");
    EXPECT_EQ(get->get_header_value("ETag"), etag);
    EXPECT_FALSE(get->get_header_value("Last-Modified").empty());

    auto head = Send(store_test::Bodiless("HEAD", "round/trip.mp3"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(body.size()));
    EXPECT_TRUE(head->body.empty());

    // A second PUT replaces the object whole.
    ASSERT_EQ(Send(Put("round/trip.mp3", "short"))->status, 200);
    EXPECT_EQ(Send(store_test::Bodiless("GET", "round/trip.mp3"))->body, "short");

    auto deleted = Send(store_test::Bodiless("DELETE", "round/trip.mp3"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 204);
    auto gone = Send(store_test::Bodiless("GET", "round/trip.mp3"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
    EXPECT_EQ(gone->get_header_value("Content-Type"), "application/xml");
    EXPECT_EQ(ErrorElement(gone->body, "Code"), "NoSuchKey");
    EXPECT_EQ(Send(store_test::Bodiless("HEAD", "round/trip.mp3"))->status, 404);
    EXPECT_EQ(Send(store_test::Bodiless("DELETE", "round/trip.mp3"))->status, 204);
    // Nothing of the object is left on disk.
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(server_->DataPath()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST_F(ObjectStoreTest, EmptyObjectsAndKeysBeyondAscii)
{
    const std::string keys[] = {"字幕/音频 测试.mp3", "a+b", "a b", "50%.wav", "x?y#z"};
    for (const auto &key : keys) {
        SCOPED_TRACE(key);
        ASSERT_EQ(Send(Put(key, "content of " + key))->status, 200);
    }
    for (const auto &key : keys) {
        SCOPED_TRACE(key);
        auto get = Send(store_test::Bodiless("GET", key));
        ASSERT_TRUE(get);
        EXPECT_EQ(get->body, "content of " + key);
    }
    // A '+' left plain on the request line is a plus, not a space.
    auto plainPlus = store_test::Bodiless("GET", "");
    plainPlus.path = "/qov-subtitles/a+b";
    EXPECT_EQ(Send(plainPlus)->body, "content of a+b");

    ASSERT_EQ(Send(Put("empty.wav", ""))->status, 200);
    auto empty = Send(store_test::Bodiless("GET", "empty.wav"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());
    EXPECT_EQ(empty->get_header_value("ETag"), "\"d41d8cd98f00b204e9800998ecf8427e\"");
}

// The signature of a fixed request, worked out here by hand: x-obs- headers lower-cased, trimmed,
// sorted and joined, the resource as percent-encoded on the request line.
TEST_F(ObjectStoreTest, SignatureOfAFixedRequest)
{
    const std::string path = "/qov-subtitles/%E5%AD%97%E5%B9%95.mp3";
    const std::string stringToSign = std::string("PUT\n") + store_test::Md5Base64("abc") + "\naudio/mpeg\n" +
                                     store_test::kDate +
                                     "\nx-obs-acl:private\nx-obs-meta-owner:qov,studio\n" + path;
    httplib::Headers headers = {
        {"Date", store_test::kDate},
        {"Content-MD5", store_test::Md5Base64("abc")},
        {"X-Obs-Meta-Owner", " qov"},
        {"x-obs-acl", "private "},
        {"x-obs-meta-owner", "studio"},
        {"X-Unsigned", "anything"},
    };
    auto client = store_test::Client(port_);

    // The store tells what it signed when the signature is wrong.
    auto withWrongSecret = headers;
    withWrongSecret.emplace("Authorization", std::string("OBS qov-local-ak:") + store_test::Sign("wrong", stringToSign));
    auto refused = client.Put(path, withWrongSecret, "abc", "audio/mpeg");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(ErrorElement(refused->body, "Code"), "SignatureDoesNotMatch");
    EXPECT_EQ(ErrorElement(refused->body, "StringToSign"), stringToSign);

    headers.emplace("Authorization", std::string("OBS qov-local-ak:") + store_test::Sign(store_test::kSecretKey, stringToSign));
    auto accepted = client.Put(path, headers, "abc", "audio/mpeg");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200) << accepted->body;
    EXPECT_EQ(Send(store_test::Bodiless("GET", "字幕.mp3"))->body, "abc");

    // The same signature over the decoded resource is not the store's.
    auto decodedHeaders = httplib::Headers{{"Date", store_test::kDate}};
    decodedHeaders.emplace("Authorization", std::string("OBS qov-local-ak:") +
                                                store_test::Sign(store_test::kSecretKey,
                                                                 std::string("GET\n\n\n") + store_test::kDate +
                                                                     "\n/qov-subtitles/字幕.mp3"));
    EXPECT_EQ(client.Get(path, decodedHeaders)->status, 403);
}

TEST_F(ObjectStoreTest, RefusedRequestsStoreNothing)
{
    struct Case {
        const char *name;
        Request request;
        httplib::Headers replace;  // replaces the signed headers of the same name
        int status;
        const char *code;
    } cases[] = {
        {"wrong secret", Signer(Put("k", "abc"), "wrong-secret", store_test::kAccessKey), {}, 403,
         "SignatureDoesNotMatch"},
        {"unknown key id", Signer(Put("k", "abc"), store_test::kSecretKey, "OTHERKEY"), {}, 403, "InvalidAccessKeyId"},
        {"no authorization", Put("k", "abc"), {{"Authorization", ""}}, 403, "AccessDenied"},
        {"not the store's scheme", Put("k", "abc"), {{"Authorization", "Basic cW92LWxvY2FsLWFrOmFiYw=="}}, 403, "AccessDenied"},
        {"content-md5 not base64", Put("k", "abc"), {{"Content-MD5", "not base64!"}}, 400, "InvalidDigest"},
        {"content-md5 of other bytes", Put("k", "abc"), {{"Content-MD5", store_test::Md5Base64("abd")}}, 400, "BadDigest"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto headers = store_test::SignedHeaders(c.request);
        for (const auto &[name, value] : c.replace) {
            headers.erase(name);
            if (!value.empty())
                headers.emplace(name, value);
        }
        // A changed Content-MD5 is signed again, so only the digest itself is wrong.
        if (c.replace.count("Content-MD5") != 0) {
            const std::string stringToSign = "PUT\n" + headers.find("Content-MD5")->second + "\naudio/mpeg\n" +
                                             store_test::kDate + "\n" + store_test::PathOf("k");
            headers.erase("Authorization");
            headers.emplace("Authorization", std::string("OBS qov-local-ak:") +
                                                 store_test::Sign(store_test::kSecretKey, stringToSign));
        }
        auto res = store_test::Client(port_).Put(store_test::PathOf("k"), headers, c.request.body, "audio/mpeg");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/xml");
        EXPECT_EQ(res->body.rfind("<?xml", 0), 0u) << res->body;
        EXPECT_EQ(ErrorElement(res->body, "Code"), c.code);
        EXPECT_EQ(Send(store_test::Bodiless("GET", "k"))->status, 404);
    }
}

TEST_F(ObjectStoreTest, BadInputNeverTakesTheStoreDown)
{
    const auto put = [](const std::string &headers) {
        return "PUT /qov-subtitles/raw HTTP/1.1\r\nHost: x\r\nDate: " + std::string(store_test::kDate) +
               "\r\nAuthorization: OBS qov-local-ak:x\r\n" + headers;
    };
    const std::string cases[] = {
        put("Content-Length: 1000\r\n\r\nonly a little"),
        put("Transfer-Encoding: chunked\r\n\r\n5\r\nab"),
        put("Content-Length: 99999999999999\r\n\r\nabc"),
        put("X-Obs-Meta-Big: " + std::string(100000, 'h') + "\r\nContent-Length: 1\r\n\r\nx"),
        "GET /qov-subtitles/" + std::string(20000, '%') + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "DELETE /qov-subtitles/%zz HTTP/1.1\r\nHost: x\r\nAuthorization: OBS :\r\n\r\n",
    };
    for (const auto &bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 80));
        RawExchange(port_, bytes);
        ASSERT_EQ(Send(Put("alive", "yes"))->status, 200);
    }
    EXPECT_EQ(Send(store_test::Bodiless("GET", "raw"))->status, 404);

    // A truncated body that is signed correctly leaves nothing behind either.
    const Request truncated = Put("cut", "0123456789");
    std::string bytes = "PUT " + store_test::PathOf("cut") + " HTTP/1.1\r\nHost: x\r\nContent-Type: audio/mpeg\r\n";
    for (const auto &[name, value] : store_test::SignedHeaders(truncated))
        bytes += name + ": " + value + "\r\n";
    RawExchange(port_, bytes + "Content-Length: 10\r\n\r\n01234");
    EXPECT_EQ(Send(store_test::Bodiless("GET", "cut"))->status, 404);

    // An announced size beyond the largest object is refused before any byte is read.
    bytes = "PUT " + store_test::PathOf("huge") + " HTTP/1.1\r\nHost: x\r\nContent-Type: audio/mpeg\r\n";
    auto huge = Put("huge", "");
    huge.withMd5 = false;
    for (const auto &[name, value] : store_test::SignedHeaders(huge))
        bytes += name + ": " + value + "\r\n";
    const std::string reply = RawExchange(port_, bytes + "Content-Length: 6000000000\r\n\r\n", false);
    EXPECT_NE(reply.find("<Code>EntityTooLarge</Code>"), std::string::npos) << reply;
    EXPECT_EQ(Send(store_test::Bodiless("GET", "huge"))->status, 404);
}

// A faulted write leaves the store as it was.
TEST_F(ObjectStoreTest, FaultedWritesChangeNothing)
{
    SetFault("store-put", R"({"status":503,"times":1})");
    EXPECT_EQ(Send(Put("f", "abc"))->status, 503);
    EXPECT_EQ(Send(store_test::Bodiless("GET", "f"))->status, 404);
    EXPECT_EQ(Send(Put("f", "abc"))->status, 200);
    SetFault("store-delete", R"({"status":500,"times":1})");
    EXPECT_EQ(Send(store_test::Bodiless("DELETE", "f"))->status, 500);
    EXPECT_EQ(Send(store_test::Bodiless("GET", "f"))->body, "abc");
}

class GivenDataFolderTest : public ObjectStoreTest {
protected:
    EmulatorOptions Options() const override
    {
        EmulatorOptions options;
        options.dataDir = folder_.path().toStdString();
        return options;
    }
    QTemporaryDir folder_;
};

TEST_F(GivenDataFolderTest, AGivenFolderKeepsObjectsAcrossRestarts)
{
    ASSERT_EQ(Send(Put("kept.mp3", "still here"))->status, 200);
    server_->Stop();
    server_ = std::make_unique<EmulatorServer>(Options());
    port_ = server_->Start();
    EXPECT_EQ(Send(store_test::Bodiless("GET", "kept.mp3"))->body, "still here");
}

TEST(ObjectStoreFolderTest, AFolderOfItsOwnGoesWithTheServer)
{
    std::filesystem::path folder;
    {
        EmulatorServer server({});
        folder = server.DataPath();
        server.Start();
        ASSERT_EQ(store_test::Send(server.Port(), store_test::Put("x", "abc"))->status, 200);
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
