// A PAM module for the tests of programs started under another account. Its
// arguments, in any order:
//   record=PATH  setcred appends "establish" or "delete", the uid and the
//                groups of the process that called it
//   keep=PATH    authenticate opens PATH and keeps it open, as a module with
//                a lasting connection does (without close-on-exec)
//   delay        authenticate asks for a 60 s delay after a failure, and
//                fails for the password "wrong"
//   refuse       authenticate fails whatever the password (the credentials
//                step still succeeds)
#include <fcntl.h>
#include <security/pam_appl.h>
#include <security/pam_ext.h>
#include <security/pam_modules.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

const char* Value(int argc, const char** argv, const char* name) {
  const size_t length = strlen(name);
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') return argv[i] + length + 1;
  }
  return nullptr;
}

bool Flag(int argc, const char** argv, const char* name) {
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" {

PAM_EXTERN int pam_sm_authenticate(pam_handle_t* pamh, int, int argc, const char** argv) {
  if (const char* path = Value(argc, argv, "keep")) open(path, O_RDONLY);
  if (Flag(argc, argv, "refuse")) return PAM_AUTH_ERR;
  if (!Flag(argc, argv, "delay")) return PAM_SUCCESS;
  pam_fail_delay(pamh, 60'000'000);
  const char* password = nullptr;
  if (pam_get_authtok(pamh, PAM_AUTHTOK, &password, nullptr) != PAM_SUCCESS) return PAM_AUTH_ERR;
  return strcmp(password, "wrong") == 0 ? PAM_AUTH_ERR : PAM_SUCCESS;
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t*, int flags, int argc, const char** argv) {
  const char* path = Value(argc, argv, "record");
  if (path == nullptr) return PAM_SUCCESS;
  std::string line = (flags & PAM_DELETE_CRED) != 0 ? "delete" : "establish";
  line += " uid=" + std::to_string(getuid()) + " groups=";
  gid_t groups[64];
  const int count = getgroups(64, groups);
  for (int i = 0; i < count; ++i) line += (i > 0 ? "," : "") + std::to_string(groups[i]);
  line += "\n";
  FILE* file = fopen(path, "ae");
  if (file == nullptr) return PAM_CRED_ERR;
  fputs(line.c_str(), file);
  fclose(file);
  return PAM_SUCCESS;
}

PAM_EXTERN int pam_sm_acct_mgmt(pam_handle_t*, int, int, const char**) { return PAM_SUCCESS; }

}  // extern "C"
