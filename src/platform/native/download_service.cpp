/*
 * Downloads URLs to files on one worker thread that drives a libcurl multi handle, and
 * percent-encodes URLs and paths. start() files the callback under an id on the main thread and
 * passes a Transfer to the worker through a mutex-guarded queue. The worker runs it when a slot is
 * free, commits or discards its file and sends the result back through the completion sink, where
 * the id finds the callback. The worker's other containers are touched by its thread alone and
 * need no lock.
 */
#include "platform/native/download_service.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/atomic_file.h"

namespace startline::native {

namespace {

// Loopback and LAN transfers of large files go faster with reads well above
// libcurl's default of 16 KiB.
constexpr long kReceiveBuffer = 256 * 1024;

// One download, owned by whichever queue or map holds it. libcurl keeps pointers to this object
// and its error buffer during the transfer, so it stays at one heap address and only its
// unique_ptr moves.
struct Transfer {
  std::uint64_t id = 0;
  DownloadRequest request;
  DownloadOptions options;
  // Opened with the first bytes; an empty body opens it at the end.
  std::unique_ptr<engine::AtomicFile> file;
  CURL* easy = nullptr;
  char curl_error[CURL_ERROR_SIZE] = {};
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  return t->file->write(data, n) ? n : 0;  // 0 aborts the transfer
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct DownloadService::Worker {
  Worker(engine::Runtime& rt, Completions<DownloadResult>::Sink s) : runtime(rt), sink(std::move(s)) {
    global_init();
    multi = curl_multi_init();
    // Comes last because run() uses the multi handle at once.
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    // Ends a poll that could otherwise sleep for up to a second. The multi handle is cleaned up
    // only after the thread that uses it has ended.
    curl_multi_wakeup(multi);
    thread.join();
    curl_multi_cleanup(multi);
  }

  // Main thread.
  void enqueue(std::unique_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
  }

  // ---- worker thread from here on
  void run() {
    while (true) {
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        // Taken over under the lock, so the network work below runs without it and enqueue() does
        // not wait for a transfer.
        while (!incoming.empty()) {
          waiting.push_back(std::move(incoming.front()));
          incoming.pop_front();
        }
      }
      promote();
      int still_running = 0;
      curl_multi_perform(multi, &still_running);
      bool finished_any = drain();
      // A finished transfer has freed a slot, so go straight back to promote() instead of sleeping
      // in the poll.
      if (finished_any && !waiting.empty()) continue;
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    abandon_all();
  }

  void promote() {
    // The limit is the one carried by the transfer at the front, and at least 1, so a setting of 0
    // still makes progress. With a limit of 16 and 20 waiting, 16 start and 4 stay until drain()
    // frees slots.
    while (!waiting.empty() && static_cast<int>(active.size()) < std::max(1, waiting.front()->options.max_parallel)) {
      std::unique_ptr<Transfer> t = std::move(waiting.front());
      waiting.pop_front();
      CURL* easy = take_handle();
      if (!easy) {
        finish(*t, {false, 0, "cannot create a transfer"});
        continue;
      }
      t->easy = easy;
      configure(*t);
      if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        give_back(easy);
        finish(*t, {false, 0, "cannot start the transfer"});
        continue;
      }
      active.emplace(easy, std::move(t));
    }
  }

  void configure(Transfer& t) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(t.options.max_redirects));
    // A status of 400 or more ends as a curl error, so the body of an error page is not written to
    // the file.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curl_error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "startline");
    if (t.request.connect_timeout.count() > 0)
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.connect_timeout.count()));
    // The two options work as a pair: with the defaults, a speed below 1024 bytes a second for 10
    // seconds ends the transfer.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, t.options.stall_bytes_per_second);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.options.stall_time.count()));
  }

  // Returns whether any transfer ended.
  bool drain() {
    bool any = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      // Copied out first because msg is no longer valid once its handle leaves the multi handle.
      CURLcode code = msg->data.result;
      auto it = active.find(easy);
      if (it == active.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      curl_multi_remove_handle(multi, easy);

      DownloadResult result;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
      // The file's own error goes first: when a write fails, curl knows only that the callback
      // refused the data. The status test catches answers that curl does not count as errors, such
      // as a 304. commit() is reached only when all three checks pass.
      if (!t->file->error().empty()) {
        result.error = t->file->error();
      } else if (code != CURLE_OK) {
        result.error = t->curl_error[0] ? t->curl_error : curl_easy_strerror(code);
      } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
      } else if (t->file->commit(t->options.sync_files ? engine::AtomicFile::Durability::OnDisk
                                                       : engine::AtomicFile::Durability::WriteBack)) {
        result.ok = true;
      } else {
        result.error = t->file->error();
      }
      if (!result.ok) t->file->discard();
      give_back(easy);
      t->easy = nullptr;
      finish(*t, std::move(result));
      any = true;
    }
    return any;
  }

  void finish(Transfer& t, DownloadResult result) { sink.deliver(runtime, t.id, std::move(result)); }

  // Easy handles are kept for reuse: each keeps its buffers between transfers.
  CURL* take_handle() {
    if (idle.empty()) return curl_easy_init();
    CURL* e = idle.back();
    idle.pop_back();
    // Clears the options of the previous transfer, which still point at its freed Transfer.
    curl_easy_reset(e);
    return e;
  }
  void give_back(CURL* e) { idle.push_back(e); }

  // Runs as the worker's last step, so the easy handles are gone before the destructor cleans up
  // the multi handle. No result is delivered for these transfers.
  void abandon_all() {
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      t->file->discard();
    }
    active.clear();
    waiting.clear();
    for (CURL* e : idle) curl_easy_cleanup(e);
    idle.clear();
  }

  engine::Runtime& runtime;
  Completions<DownloadResult>::Sink sink;
  CURLM* multi = nullptr;

  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
  bool stopping = false;                           // guarded by mutex

  std::deque<std::unique_ptr<Transfer>> waiting;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  std::vector<CURL*> idle;
  std::thread thread;
};

DownloadService::DownloadService(engine::Runtime& runtime, DownloadOptions options)
    : runtime_(runtime), options_(options) {}

// Defined here because unique_ptr needs the complete Worker to delete it. worker_ is declared last
// and so destroyed first, which joins the thread while completions_ still exists.
DownloadService::~DownloadService() = default;

void DownloadService::start(DownloadRequest request, Done done) {
  if (!worker_) worker_ = std::make_unique<Worker>(runtime_, completions_.sink());
  auto t = std::make_unique<Transfer>();
  // Uses the path before the next line moves the request away.
  t->file = std::make_unique<engine::AtomicFile>(request.path);
  t->request = std::move(request);
  t->options = options_;
  // Set before enqueue(), after which the Transfer belongs to the worker.
  t->id = completions_.add(std::move(done));
  worker_->enqueue(std::move(t));
}

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
void append_escape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}
}  // namespace

// Works byte by byte, so the UTF-8 pair C3 A9 becomes "%C3%A9". A "%20" in the input becomes
// "%2520", so a path must be encoded only once.
std::string percent_encode_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || c == '/') {
      out += ch;
    } else {
      append_escape(out, c);
    }
  }
  return out;
}

std::string percent_encode_url(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < url.size(); ++i) {
    char ch = url[i];
    auto c = static_cast<unsigned char>(ch);
    // A "%" that does not begin an escape is a byte of the name like any other.
    bool stray_percent = c == '%' && !(i + 2 < url.size() && is_hex(url[i + 1]) && is_hex(url[i + 2]));
    // In "5%/a%20b" the first "%" is followed by "/a" and becomes "%25", while "%20" stays;
    // encoding the result again changes nothing. The test for 0x20 and below also catches a zero
    // byte, which strchr would match as the end of its string.
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) || stray_percent) {
      append_escape(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace startline::native
