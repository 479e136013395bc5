#include <dlfcn.h>
#include <security/pam_appl.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "commands/programs/pam_check.h"

namespace tovrin {
namespace {

struct PamLibrary {
  decltype(&pam_start) start = nullptr;
  int (*start_confdir)(const char*, const char*, const struct pam_conv*, const char*, pam_handle_t**) = nullptr;
  decltype(&pam_authenticate) authenticate = nullptr;
  decltype(&pam_acct_mgmt) acct_mgmt = nullptr;
  decltype(&pam_setcred) setcred = nullptr;
  decltype(&pam_set_item) set_item = nullptr;
  decltype(&pam_end) end = nullptr;
};

// One transaction at a time, for the whole process.
std::mutex& PamLock() {
  static std::mutex lock;
  return lock;
}

std::string& ConfigFolder() {
  static std::string folder;
  return folder;
}

// Loads the library once, under PamLock; null when it cannot be had. The
// library stays loaded: its modules may keep state of their own.
const PamLibrary* LoadPam() {
  static PamLibrary library;
  static bool tried = false;
  static bool loaded = false;
  if (tried) return loaded ? &library : nullptr;
  tried = true;
  void* handle = dlopen("libpam.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  library.start = reinterpret_cast<decltype(library.start)>(dlsym(handle, "pam_start"));
  library.start_confdir = reinterpret_cast<decltype(library.start_confdir)>(dlsym(handle, "pam_start_confdir"));
  library.authenticate = reinterpret_cast<decltype(library.authenticate)>(dlsym(handle, "pam_authenticate"));
  library.acct_mgmt = reinterpret_cast<decltype(library.acct_mgmt)>(dlsym(handle, "pam_acct_mgmt"));
  library.setcred = reinterpret_cast<decltype(library.setcred)>(dlsym(handle, "pam_setcred"));
  library.set_item = reinterpret_cast<decltype(library.set_item)>(dlsym(handle, "pam_set_item"));
  library.end = reinterpret_cast<decltype(library.end)>(dlsym(handle, "pam_end"));
  loaded = library.start != nullptr && library.authenticate != nullptr && library.acct_mgmt != nullptr &&
           library.setcred != nullptr && library.set_item != nullptr && library.end != nullptr;
  return loaded ? &library : nullptr;
}

// Answers the password prompt with the account's password, passes over
// information and error texts, and refuses any other question: nobody is
// there to answer it.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  if (count <= 0) return PAM_CONV_ERR;
  auto* replies = static_cast<pam_response*>(calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (replies == nullptr) return PAM_BUF_ERR;
  const auto* password = static_cast<const std::string*>(data);
  for (int i = 0; i < count; ++i) {
    switch (messages[i]->msg_style) {
      case PAM_PROMPT_ECHO_OFF:
        replies[i].resp = strdup(password->c_str());
        if (replies[i].resp != nullptr) break;
        [[fallthrough]];
      case PAM_PROMPT_ECHO_ON:
        for (int j = 0; j < i; ++j) {
          if (replies[j].resp != nullptr) {
            explicit_bzero(replies[j].resp, strlen(replies[j].resp));
            free(replies[j].resp);
          }
        }
        free(replies);
        return PAM_CONV_ERR;
      default:
        break;
    }
  }
  *responses = replies;
  return PAM_SUCCESS;
}

// Takes the place of the library's own wait after a failed password: no
// wait at all.
void NoFailDelay(int, unsigned, void*) {}

// The conversation once the password is gone: no module can ask for it later.
int NobodyThere(int, const struct pam_message**, struct pam_response**, void*) { return PAM_CONV_ERR; }

}  // namespace

PamLogon::~PamLogon() {
  if (handle_ != nullptr) LoadPam()->end(static_cast<pam_handle_t*>(handle_), PAM_SUCCESS);
}

bool PamLogon::Check(const std::string& user, const std::string& password) { return Begin(user, &password); }

bool PamLogon::CheckAccount(const std::string& user) { return Begin(user, nullptr); }

bool PamLogon::Begin(const std::string& user, const std::string* password) {
  hold_ = std::unique_lock<std::mutex>(PamLock());
  const PamLibrary* pam = LoadPam();
  if (pam == nullptr) return false;
  // Without a password nobody answers: a module of the account check that
  // asks for anything is refused.
  static const pam_conv kNobody = {NobodyThere, nullptr};
  const pam_conv conversation =
      password != nullptr ? pam_conv{Converse, const_cast<std::string*>(password)} : kNobody;
  pam_handle_t* handle = nullptr;
  int status;
  if (!ConfigFolder().empty()) {
    if (pam->start_confdir == nullptr) return false;
    status = pam->start_confdir("halvo", user.c_str(), &conversation, ConfigFolder().c_str(), &handle);
  } else {
    status = pam->start("halvo", user.c_str(), &conversation, &handle);
  }
  if (status != PAM_SUCCESS) {
    if (handle != nullptr) pam->end(handle, status);
    return false;
  }
  void (*no_delay)(int, unsigned, void*) = NoFailDelay;
  status = pam->set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(no_delay));
  if (status == PAM_SUCCESS && password != nullptr) status = pam->authenticate(handle, PAM_SILENT);
  if (status == PAM_SUCCESS) status = pam->acct_mgmt(handle, PAM_SILENT);
  if (status == PAM_SUCCESS) status = pam->set_item(handle, PAM_CONV, &kNobody);
  if (status != PAM_SUCCESS) {
    pam->end(handle, status);
    return false;
  }
  handle_ = handle;
  return true;
}

bool PamLogon::EstablishCredentials() {
  return handle_ != nullptr &&
         LoadPam()->setcred(static_cast<pam_handle_t*>(handle_), PAM_ESTABLISH_CRED | PAM_SILENT) == PAM_SUCCESS;
}

void PamLogon::DeleteCredentials() {
  if (handle_ != nullptr) LoadPam()->setcred(static_cast<pam_handle_t*>(handle_), PAM_DELETE_CRED | PAM_SILENT);
}

void SetPamConfigFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(PamLock());
  ConfigFolder() = folder;
}

}  // namespace tovrin
