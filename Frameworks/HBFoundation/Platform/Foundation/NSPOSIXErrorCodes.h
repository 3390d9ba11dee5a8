// NSPOSIXErrorCodes: the platform's POSIX error numbers by name, mapped to Linux errno values.
#pragma once

#include <cerrno>
#include <string_view>

// NSPOSIXErrorDomain holds Linux errno values. The platform numbers its POSIX errors the same
// for 1 to 34 except 11 (its EDEADLK; Linux's 11 is EAGAIN) and differently above (its 35 is
// EAGAIN, 60 ETIMEDOUT). Code that names a POSIX error writes the E… constant; a number that
// came from the platform (a document or XML written there) is read by its platform name here.
struct NSPOSIXErrorCodeName {
  const char* name;
  int platformCode;  // the number the platform gives the name
  int linuxCode;     // errno on Linux
};

// The names this system tests or decodes; platform numbers in ascending order.
inline constexpr NSPOSIXErrorCodeName NSPOSIXErrorCodeNames[] = {
    {"EPERM", 1, EPERM},
    {"ENOENT", 2, ENOENT},
    {"ESRCH", 3, ESRCH},
    {"EINTR", 4, EINTR},
    {"EIO", 5, EIO},
    {"ENXIO", 6, ENXIO},
    {"E2BIG", 7, E2BIG},
    {"ENOEXEC", 8, ENOEXEC},
    {"EBADF", 9, EBADF},
    {"ECHILD", 10, ECHILD},
    {"EDEADLK", 11, EDEADLK},
    {"ENOMEM", 12, ENOMEM},
    {"EACCES", 13, EACCES},
    {"EFAULT", 14, EFAULT},
    {"ENOTBLK", 15, ENOTBLK},
    {"EBUSY", 16, EBUSY},
    {"EEXIST", 17, EEXIST},
    {"EXDEV", 18, EXDEV},
    {"ENODEV", 19, ENODEV},
    {"ENOTDIR", 20, ENOTDIR},
    {"EISDIR", 21, EISDIR},
    {"EINVAL", 22, EINVAL},
    {"ENFILE", 23, ENFILE},
    {"EMFILE", 24, EMFILE},
    {"ENOTTY", 25, ENOTTY},
    {"ETXTBSY", 26, ETXTBSY},
    {"EFBIG", 27, EFBIG},
    {"ENOSPC", 28, ENOSPC},
    {"ESPIPE", 29, ESPIPE},
    {"EROFS", 30, EROFS},
    {"EMLINK", 31, EMLINK},
    {"EPIPE", 32, EPIPE},
    {"EDOM", 33, EDOM},
    {"ERANGE", 34, ERANGE},
    {"EAGAIN", 35, EAGAIN},
    {"EINPROGRESS", 36, EINPROGRESS},
    {"EALREADY", 37, EALREADY},
    {"ENOTSOCK", 38, ENOTSOCK},
    {"EDESTADDRREQ", 39, EDESTADDRREQ},
    {"EMSGSIZE", 40, EMSGSIZE},
    {"EPROTOTYPE", 41, EPROTOTYPE},
    {"ENOPROTOOPT", 42, ENOPROTOOPT},
    {"EPROTONOSUPPORT", 43, EPROTONOSUPPORT},
    {"ESOCKTNOSUPPORT", 44, ESOCKTNOSUPPORT},
    {"ENOTSUP", 45, ENOTSUP},
    {"EPFNOSUPPORT", 46, EPFNOSUPPORT},
    {"EAFNOSUPPORT", 47, EAFNOSUPPORT},
    {"EADDRINUSE", 48, EADDRINUSE},
    {"EADDRNOTAVAIL", 49, EADDRNOTAVAIL},
    {"ENETDOWN", 50, ENETDOWN},
    {"ENETUNREACH", 51, ENETUNREACH},
    {"ENETRESET", 52, ENETRESET},
    {"ECONNABORTED", 53, ECONNABORTED},
    {"ECONNRESET", 54, ECONNRESET},
    {"ENOBUFS", 55, ENOBUFS},
    {"EISCONN", 56, EISCONN},
    {"ENOTCONN", 57, ENOTCONN},
    {"ESHUTDOWN", 58, ESHUTDOWN},
    {"ETOOMANYREFS", 59, ETOOMANYREFS},
    {"ETIMEDOUT", 60, ETIMEDOUT},
    {"ECONNREFUSED", 61, ECONNREFUSED},
    {"ELOOP", 62, ELOOP},
    {"ENAMETOOLONG", 63, ENAMETOOLONG},
    {"EHOSTDOWN", 64, EHOSTDOWN},
    {"EHOSTUNREACH", 65, EHOSTUNREACH},
    {"ENOTEMPTY", 66, ENOTEMPTY},
    {"EUSERS", 68, EUSERS},
    {"EDQUOT", 69, EDQUOT},
    {"ESTALE", 70, ESTALE},
    {"ENOLCK", 77, ENOLCK},
    {"ENOSYS", 78, ENOSYS},
    {"ECANCELED", 89, ECANCELED},
    {"EIDRM", 90, EIDRM},
    {"ENOMSG", 91, ENOMSG},
    {"EILSEQ", 92, EILSEQ},
    {"ENOATTR", 93, ENODATA},  // Linux reports a missing extended attribute as ENODATA
    {"EBADMSG", 94, EBADMSG},
    {"ENODATA", 96, ENODATA},
    {"EPROTO", 100, EPROTO},
    {"EOPNOTSUPP", 102, EOPNOTSUPP},
};

namespace NS {

// The Linux errno for a number the platform wrote; -1 when the number is not in the table.
constexpr int POSIXErrorCodeFromPlatformCode(int platformCode) {
  for (const NSPOSIXErrorCodeName& entry : NSPOSIXErrorCodeNames) {
    if (entry.platformCode == platformCode) return entry.linuxCode;
  }
  return -1;
}

// The platform's number for a Linux errno (the first name that maps to it); -1 when unknown.
constexpr int platformCodeFromPOSIXErrorCode(int linuxCode) {
  for (const NSPOSIXErrorCodeName& entry : NSPOSIXErrorCodeNames) {
    if (entry.linuxCode == linuxCode) return entry.platformCode;
  }
  return -1;
}

// The Linux errno of a platform name ("EAGAIN"); -1 when the name is not in the table.
constexpr int POSIXErrorCodeFromName(std::string_view name) {
  for (const NSPOSIXErrorCodeName& entry : NSPOSIXErrorCodeNames) {
    if (name == entry.name) return entry.linuxCode;
  }
  return -1;
}

}  // namespace NS
