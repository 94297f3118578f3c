/*
 * Checks, traces and hands on links, sends log lines to a trace and a sink, and percent-encodes
 * text. Trace, link opener and sink may each be null, and the step that needs a missing one is
 * skipped.
 */
#include "platform/app.hpp"

#include <cctype>

#include "platform/trace.hpp"

namespace fb {

AppServices::AppServices(GameSettings settings, std::unique_ptr<LinkOpener> links, std::unique_ptr<LogSink> log)
    : settings_(std::move(settings)), links_(std::move(links)), log_(std::move(log)) {}

AppServices::~AppServices() = default;

bool AppServices::isAllowedLink(const std::string& url) {
  for (const char* scheme : {"market://", "https://", "http://"}) {
    std::string s(scheme);
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) {
      // Control characters and spaces have no place in a link we hand to the system.
      for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false;
      return true;
    }
  }
  return false;
}

bool AppServices::openURL(const std::string& url) {
  if (!isAllowedLink(url)) {
    log("LINK: refused '" + url + "': only market, https and http links are opened");
    return false;
  }
  // Recorded before the opener is asked, so a run without one still traces the link.
  if (trace_) trace_->record("link", {{"url", url}});
  if (links_) links_->open(url);
  return true;
}

void AppServices::log(const std::string& line) {
  if (trace_) trace_->record("log", {{"text", line}});
  if (log_) log_->write(line);
}

std::string urlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      // High four bits first, then the low four: '/' is 0x2F and becomes "%2F".
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace fb
