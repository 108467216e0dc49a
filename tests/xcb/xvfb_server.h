// A private X server for the tests that need a real window system. Xvfb
// chooses a free display number itself (-displayfd) and writes it once it
// accepts connections, so programs run side by side never meet, and no
// display the machine happens to have is used. Its screen memory is mapped
// to a file (-fbdir): what the file holds is what the screen shows, read
// without any request to the server. The pointer is not drawn.
//
// The test program starts it before its QApplication (xcb_main.cpp) and
// stops it (SIGTERM, then waits for it) after the application is gone.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace kelmo::test {

// An XWD image (the frame buffer file, what `xwd` writes) of this
// server's kind: a big-endian header, the colour entries, then the pixels
// in the server's order, 32 bits a pixel, least significant byte first (an
// image that `xwd` puts together region by region says 24 bits a pixel of
// the same 32-bit pixels). Null for anything else.
inline QImage ImageOfXwd(const QByteArray& bytes) {
  auto field = [&](int i) {
    return bytes.size() >= 4 * (i + 1)
               ? qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + 4 * i)
               : 0u;
  };
  const quint32 headerSize = field(0), version = field(1), width = field(4), height = field(5),
                byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                colours = field(19);
  const qint64 start = qint64(headerSize) + qint64(colours) * 12;
  if (version != 7 || byteOrder != 0 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 ||
      height == 0 || bytesPerLine < width * 4 ||
      start + qint64(bytesPerLine) * height > bytes.size())
    return {};
  const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData() + start);
  return QImage(pixels, int(width), int(height), int(bytesPerLine), QImage::Format_RGB32).copy();
}

class XvfbServer {
 public:
  XvfbServer() {
    if (!files_.isValid()) {
      error_ = "no temporary folder";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    const std::string log = files_.filePath(QStringLiteral("xvfb.log")).toStdString();
    const std::string fbdir = files_.path().toStdString();
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",      "-displayfd",   displayFd,   "-screen",
                                     "0",         "1280x1024x24", "-fbdir",    fbdir,
                                     "-nolisten", "tcp",          "-nocursor", "-noreset"};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // The server goes with the test program, however that ends (a crash,
      // ctest's timeout).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      close(fds[0]);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      error_ = std::strerror(errno);
      close(fds[0]);
      return;
    }
    // The server writes its display number when it is ready; a loaded
    // machine may take a while.
    std::string number;
    for (char c = 0; c != '\n';) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0 || read(fds[0], &c, 1) != 1) break;
      if (c >= '0' && c <= '9') number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb gave no display number; its output:\n" + Log();
      return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !display_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Display() const { return display_; }

  // What the screen shows now: the frame buffer file, an XWD image.
  QImage Screen() const {
    QFile file(files_.filePath(QStringLiteral("Xvfb_screen0")));
    return file.open(QIODevice::ReadOnly) ? ImageOfXwd(file.readAll()) : QImage();
  }

 private:
  std::string Log() const {
    QFile file(files_.filePath(QStringLiteral("xvfb.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }

  QTemporaryDir files_;
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

// The program's server (xcb_main.cpp).
XvfbServer& Xvfb();

}  // namespace kelmo::test
