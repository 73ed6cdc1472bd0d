/*
 * Starts a program with its standard streams on pipes, moves bytes in both directions with poll,
 * and collects the exit status. A plain run does this on the calling thread. A background program
 * does the pumping on a reader thread, which shares the collected text with the test under a mutex
 * and wakes waiters on each new piece. In both cases the outputs are read to their end before the
 * program is reaped.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

extern char** environ;

namespace startline::testing_support {

namespace {

// A started program and the test's ends of its three pipes (-1 once closed).
struct Spawned {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

// Setting the descriptor to -1 makes a second call harmless, which pump() relies on when it closes
// everything at the end.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

Spawned spawn(const std::string& path, const std::vector<std::string>& args) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test
  Spawned s;
  int in[2], out[2], err[2];
  // Close-on-exec keeps the raw pipe ends out of the child. If it inherited the writing end of its
  // own input, it would never see that input end. The copies made by dup2 for 0, 1 and 2 lose the
  // flag and stay open.
  if (pipe2(in, O_CLOEXEC) != 0) return s;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]), close(in[1]);
    return s;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    return s;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into the strings of `all`, which must not change until the spawn is done.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop the child's ends, or reading the outputs would never reach an end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  s = {pid, in[1], out[0], err[0]};
  if (spawned != 0) {
    close_fd(s.in), close_fd(s.out), close_fd(s.err);
    s.pid = -1;
  }
  return s;
}

// Feeds `input` and reads both outputs until the program closes them; each
// piece read goes to `sink` (1 for stdout, 2 for stderr).
void pump(Spawned& s, const std::string& input, const std::function<void(int, const char*, std::size_t)>& sink) {
  std::size_t written = 0;
  if (input.empty()) close_fd(s.in);
  while (s.out >= 0 || s.err >= 0) {
    // A closed stream has descriptor -1, which poll skips, leaving its revents at 0.
    pollfd fds[3] = {{s.out, POLLIN, 0}, {s.err, POLLIN, 0}, {s.in, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts too: when the program exits without further output, the read returns 0
      // and the stream is closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sink(i + 1, buf, static_cast<std::size_t>(n));
      } else {
        close_fd(i == 0 ? s.out : s.err);
      }
    }
    if (s.in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(s.in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // With SIGPIPE ignored, a program that no longer reads shows up as a failed write, and its
      // input is simply closed.
      if (n <= 0 || written == input.size()) close_fd(s.in);
    }
  }
  close_fd(s.in), close_fd(s.out), close_fd(s.err);
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A program ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramRun run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  ProgramRun run;
  Spawned s = spawn(path, args);
  if (s.pid < 0) return run;
  pump(s, input, [&](int stream, const char* bytes, std::size_t n) { (stream == 1 ? run.out : run.err).append(bytes, n); });
  run.exit_code = reap(s.pid);
  return run;
}

BackgroundProgram::BackgroundProgram(const std::string& path, const std::vector<std::string>& args) {
  Spawned s = spawn(path, args);
  pid_ = s.pid;
  if (pid_ < 0) {
    // With both flags set, wait() returns at once and nothing is signalled. That matters because
    // kill with -1 addresses every process the user may signal.
    outputs_closed_ = reaped_ = true;
    return;
  }
  // The thread works on its own copy of the descriptors and closes them itself.
  reader_ = std::thread([this, s]() mutable {
    pump(s, "", [this](int stream, const char* bytes, std::size_t n) {
      std::lock_guard lock(mutex_);
      (stream == 1 ? run_.out : run_.err).append(bytes, n);
      changed_.notify_all();
    });
    std::lock_guard lock(mutex_);
    outputs_closed_ = true;
    changed_.notify_all();
  });
}

BackgroundProgram::~BackgroundProgram() {
  // The kill makes the pipes close, so the reader ends and wait() can join it.
  if (!reaped_) {
    signal(SIGKILL);
    wait();
  }
}

bool BackgroundProgram::wait_for_err(const std::string& text, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The wait also ends when the outputs close, so the text is looked for once more.
  return changed_.wait_for(lock, limit, [&] { return outputs_closed_ || run_.err.find(text) != std::string::npos; }) &&
         run_.err.find(text) != std::string::npos;
}

std::string BackgroundProgram::err() const {
  std::lock_guard lock(mutex_);
  return run_.err;
}

void BackgroundProgram::signal(int signal_number) {
  // Once reaped, the process id may belong to another program.
  if (!reaped_) kill(pid_, signal_number);
}

ProgramRun BackgroundProgram::wait() {
  if (reaped_) return run_;
  // After the join nobody else touches the collected output, so it is read without the lock.
  if (reader_.joinable()) reader_.join();
  run_.exit_code = reap(pid_);
  reaped_ = true;
  return run_;
}

}  // namespace startline::testing_support
