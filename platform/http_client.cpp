/*
 * Sends one HTTP or HTTPS POST with libcurl and collects the reply body in memory. HttpPostRaw
 * sets up a handle, normalises and checks the URL, and attaches a header list. It then runs the
 * transfer with two callbacks: WriteBody caps the body size, and CheckProgress enforces the step
 * time-out and the cancel request. Every failing step throws a Failure carrying a step label, and
 * the one catch turns it into an HttpPostResult with Ok false and an empty body. StepOf picks that
 * label from the callbacks' flags first and from the curl code only after them.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace kordalt {
namespace {

// One deleter for the three curl handle kinds; overload resolution picks the matching cleanup call
// for each CurlPtr.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

struct Failure {
    std::string step;
};

// curl_global_init must run once per process before any easy handle exists; call_once makes that
// hold when several threads post at the same time.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// `url` with "/" for its path when it names none ("http://host:port", "http://host?query").
std::string WithPath(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return url;
    const size_t end = std::min(url.find_first_of("/\\?#", start + 3), url.size());
    if (end < url.size() && (url[end] == '/' || url[end] == '\\')) return url;
    return url.substr(0, end) + "/" + url.substr(end);
}

// The URL must name a host (the text after "://", less any "user@" and ":port")
// followed by "/" or "\", and curl must be able to read it.
void CheckHostAndPath(const std::string& url) {
    const size_t start = url.find("://");
    const size_t end = start == std::string::npos ? start : url.find_first_of("/\\", start + 3);
    if (end == std::string::npos) throw Failure{"url"};
    std::string_view host = std::string_view(url).substr(start + 3, end - start - 3);
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    host = host.substr(0, host.find(':'));
    CurlPtr<CURLU> parts(curl_url());
    if (host.empty() || !parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        throw Failure{"url"};
}

// Fails the transfer when neither a byte is sent nor one received for the step time-out.
// Also fails it when the caller cancels.
struct Watchdog {
    // Any stretch longer than this with no change in either byte count marks the transfer stalled.
    std::chrono::milliseconds limit;
    const std::function<bool()>& cancel;
    curl_off_t sent = 0, received = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    bool stalled = false;
    bool cancelled = false;
};

// Called by curl throughout the transfer; a non-zero return makes curl abort it. The flags record
// why, so that StepOf can tell a stall or a cancel from an ordinary abort.
int CheckProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* dog = static_cast<Watchdog*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (sent != dog->sent || received != dog->received) {
        dog->sent = sent;
        dog->received = received;
        dog->lastProgress = now;
    }
    dog->stalled = now - dog->lastProgress > dog->limit;
    dog->cancelled = dog->cancel && dog->cancel();
    return dog->stalled || dog->cancelled ? 1 : 0;
}

template <class V>
void SetOption(CURL* c, CURLoption option, V value) {
    if (curl_easy_setopt(c, option, value) != CURLE_OK) throw Failure{"InternetSetOption"};
}

// Appends the reply to the result's body; `limit` is MaxReplySize.
struct Sink {
    std::string* body;
    size_t limit;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // A chunk that would take the body past the limit is refused whole; the body keeps only what
    // was accepted before it.
    if (sink->body->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // makes curl abort the transfer
    }
    sink->body->append(data, n);
    return n;
}

// The flags come first because an abort by either callback surfaces as a generic curl code that
// names no reason.
std::string StepOf(CURLcode code, const Sink& sink, const Watchdog& dog) {
    if (sink.overflow) return "alloc memory";
    if (dog.cancelled) return "cancelled";
    if (dog.stalled) return "InternetReadFile";
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return "url";
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return "InternetConnect";
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_OPERATION_TIMEDOUT:
            return "InternetReadFile";
        default:
            return "HttpSendRequestEx";
    }
}

}  // namespace

HttpPostResult HttpPostRaw(const std::string& url, std::string_view data, const HttpPostOptions& options) {
    HttpPostResult result;
    try {
        InitCurlOnce();
        CurlPtr<CURL> curl(curl_easy_init());
        if (!curl) throw Failure{"InternetOpen"};
        CURL* c = curl.get();
        // Keeps curl from using signals for its time-outs, which a program with several threads
        // needs.
        SetOption(c, CURLOPT_NOSIGNAL, 1L);
        SetOption(c, CURLOPT_USERAGENT, options.Agent.c_str());
        SetOption(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.StepTimeoutMs));
        SetOption(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TotalTimeoutMs));
        // Schemes other than http and https fail at perform, and StepOf labels that "url".
        SetOption(c, CURLOPT_PROTOCOLS_STR, "http,https");

        const std::string target = WithPath(url);
        CheckHostAndPath(target);
        SetOption(c, CURLOPT_URL, target.c_str());

        // curl_slist_append returns the list head on success, so `headers` owns every node
        // appended later. A null return stops the loop and is reported once as a header failure.
        curl_slist* list = curl_slist_append(nullptr, ("Content-Type: " + options.ContentType).c_str());
        CurlPtr<curl_slist> headers(list);
        // "Expect:" with no value stops curl from sending its own Expect header and waiting for a
        // 100 reply before the body.
        for (const char* h : {"Accept: */*", "Cache-Control: no-cache", "Expect:"}) {
            if (list) list = curl_slist_append(list, h);
        }
        if (!list) throw Failure{"HttpAddRequestHeaders"};
        SetOption(c, CURLOPT_HTTPHEADER, headers.get());
        SetOption(c, CURLOPT_POST, 1L);
        SetOption(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        // curl reads the body straight from `data` during perform, so `data` must stay alive until
        // perform returns; it does, since both happen in this call.
        SetOption(c, CURLOPT_POSTFIELDS, data.data());

        Sink sink{&result.Body, options.MaxReplySize};
        SetOption(c, CURLOPT_WRITEFUNCTION, &WriteBody);
        SetOption(c, CURLOPT_WRITEDATA, &sink);
        Watchdog dog{std::chrono::milliseconds(options.StepTimeoutMs), options.Cancelled};
        SetOption(c, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
        SetOption(c, CURLOPT_XFERINFODATA, &dog);
        SetOption(c, CURLOPT_NOPROGRESS, 0L);

        const CURLcode code = curl_easy_perform(c);
        long status = 0;
        // Read even on failure, so a server that answered before the transfer broke still leaves
        // its status in the result.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        result.Status = static_cast<int>(status);
        if (code != CURLE_OK) throw Failure{StepOf(code, sink, dog) + ": " + curl_easy_strerror(code)};
        // A 401 reply is the only status that is treated as a failure; its status stays in the
        // result.
        if (status == 401) throw Failure{"HttpQueryInfo"};
        result.Ok = true;
    } catch (const Failure& f) {
        result.Ok = false;
        // A body received before a failure is dropped, so Body is filled only when Ok is true.
        result.Body.clear();
        result.Error = f.step;
    }
    return result;
}

}  // namespace kordalt
