// startline boot: one client start, from launch to the hand-over.
#include "cli/client.h"
#include "cli/command.h"

namespace startline::cli {
namespace {

// The options are first parsed into plain strings and numbers, then turned into `BootOptions` in
// the callback, where a value that was not given is left unset.
CommandRegistrar boot_command("boot", [](CLI::App& app, int& exit_code) {
  auto* cmd = app.add_subcommand("boot", "Start a client: update its start files and hand over to the game");
  struct Args {
    std::string resources = STARTLINE_RES_DIR;
    std::string data;
    std::string platform = "linux";
    std::string screen;
    // Minus one stands for "not given". Zero cannot serve, as it is a valid delay, while the
    // option itself refuses negative numbers.
    double press_after = -1;
    // Here zero can stand for "not given", because the option takes positive numbers only.
    int give_up_after = 0;
    std::string report;
    bool crash_reporter = false;
  };
  auto args = std::make_shared<Args>();
  cmd->add_option("--resources", args->resources, "Packaged files of the client")->check(CLI::ExistingDirectory);
  cmd->add_option("--data", args->data, "Writable directory of the client (made if missing)")->required();
  cmd->add_option("--platform", args->platform, "Target platform")
      ->check(CLI::IsMember({"android", "iphone", "ipad", "mac", "windows", "linux"}));
  cmd->add_option("--screen", args->screen, "Device screen WxH (none: a desktop start)");
  cmd->add_option("--press-after", args->press_after, "Press each dialog's button SECONDS after it shows")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--give-up-after", args->give_up_after, "End the start at the N-th dialog (exit code 3)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--report", args->report, "Write what the start did as JSON to FILE");
  cmd->add_flag("--crash-reporter", args->crash_reporter, "Run with a crash reporter (reports in the data directory)");
  cmd->callback([args, &exit_code] {
    BootOptions o;
    o.resources = args->resources;
    o.data = args->data;
    // The result is used without a test, which relies on the list of names accepted above: each
    // name added there must be one that `parse_platform` knows.
    o.platform = *engine::parse_platform(args->platform);
    if (!args->screen.empty()) {
      o.screen = parse_screen(args->screen);
      // A text such as "1280" without an "x" ends here and is reported as a command-line error,
      // like a failed option check.
      if (!o.screen) throw CLI::ValidationError("--screen", "expected WIDTHxHEIGHT, got '" + args->screen + "'");
    }
    if (args->press_after >= 0) o.press_after = args->press_after;
    if (args->give_up_after > 0) o.give_up_after = args->give_up_after;
    if (!args->report.empty()) o.report = args->report;
    o.crash_reporter = args->crash_reporter;
    // This call lasts for the whole start, so parsing the command line does not return before the
    // client is done.
    exit_code = boot(o);
  });
});

}  // namespace
}  // namespace startline::cli
