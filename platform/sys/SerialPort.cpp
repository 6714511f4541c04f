/*
 * Opens a serial device, sets up its line through termios and cuts the received bytes into
 * packets. Open turns the port name into a device path, stores the descriptor and runs configure;
 * Poll then moves what has arrived into buffer_ and hands each complete packet to OnPacket. The
 * methods share fd_, where -1 means closed and makes Close, Poll and WaitForData return early.
 * Settings is read while opening, so a later change takes effect only after a Close and a new
 * Open.
 */
#include "platform/sys/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/sys/Settings.h"

namespace sys {

namespace {

// B0 doubles as the answer for an unknown rate. 14400 gets it too, so callers must test for that
// rate apart.
speed_t speedOf(int rate) {
    switch (rate) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

// 14400 bits per second, which readers use, has no termios constant: Linux takes it as an arbitrary
// speed through the termios2 call (the kernel's own layout, declared here as <asm/termbits.h> clashes
// with <termios.h>).
struct Termios2 {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
constexpr tcflag_t kOutraVelocidade = 0010000;  // BOTHER
constexpr int kVelocidadeLivre = 14400;

bool velocidadeLivre(int fd, int rate) {
#if defined(__linux__) && defined(_IOR) && defined(_IOW)
    // The current settings are read back first, so the flags that configure has just set survive
    // and only the speed changes.
    Termios2 t{};
    if (::ioctl(fd, _IOR('T', 0x2A, Termios2), &t) != 0) return false;
    // The speed bits still hold the code of the standard speed and must be cleared before the new
    // mark goes in.
    t.c_cflag &= ~tcflag_t(CBAUD);
    t.c_cflag |= kOutraVelocidade;
    t.c_ispeed = t.c_ospeed = speed_t(rate);
    return ::ioctl(fd, _IOW('T', 0x2B, Termios2), &t) == 0;
#else
    (void)fd;
    (void)rate;
    return false;
#endif
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper((unsigned char)c));
    return s;
}

}  // namespace

SerialPort::~SerialPort() {
    if (fd_ >= 0) ::close(fd_);
}

bool SerialPort::SupportedBaudRate(int rate) { return rate == kVelocidadeLivre || speedOf(rate) != B0; }

std::string SerialPort::DevicePath(const std::string& port) {
    // Upper case makes "com2" and "COM2" read the same setting.
    const std::string nome = upper(port);
    const std::string configurado = sys::Settings().get("serial_port_" + nome);
    // A configured device wins over the COM rule and also serves names that are not of the COM
    // form.
    if (!configurado.empty()) return configurado;
    if (nome.size() > 3 && nome.compare(0, 3, "COM") == 0) {
        const std::string n = nome.substr(3);
        bool digitos = !n.empty();
        for (char c : n) digitos = digitos && std::isdigit((unsigned char)c);
        // "COM2" gives /dev/ttyS1. "COM0" fails the test for 1 or more and comes back unchanged,
        // as a path.
        if (digitos && std::stoi(n) >= 1) return "/dev/ttyS" + std::to_string(std::stoi(n) - 1);
    }
    return port;
}

void SerialPort::Open() {
    if (fd_ >= 0) return;
    const std::string path = DevicePath(Settings.port);
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK keeps the open
    // from waiting for a carrier and lets the reads in Poll return when nothing is there.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw SerialError("Não foi possível abrir a porta " + Settings.port + ": " + std::strerror(errno));
    // configure works on the member, so it is set before the call. If configure throws, the
    // handler closes the descriptor and puts -1 back, and a later Open can try again.
    fd_ = fd;
    try {
        configure();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    buffer_.clear();
    if (OnConnectionChange) OnConnectionChange(true);
}

void SerialPort::configure() {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) throw SerialError("A porta " + Settings.port + " não é uma porta serial");
    ::cfmakeraw(&t);
    const bool livre = Settings.baudRate == kVelocidadeLivre;
    // The line's other settings go first at a standard speed; the free one is set after them.
    const speed_t v = livre ? B9600 : speedOf(Settings.baudRate);
    // Tested before anything is written to the device, because setting B0 on a terminal means
    // hanging up the line. A rate of 14400 passes, as v is then B9600.
    if (v == B0) throw SerialError("Velocidade não suportada na porta " + Settings.port);
    ::cfsetispeed(&t, v);
    ::cfsetospeed(&t, v);
    // The size is a field of several bits and cfmakeraw has left CS8 in it; CS7 added on top of
    // that would still read as CS8.
    t.c_cflag &= ~CSIZE;
    switch (Settings.dataBits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        default: t.c_cflag |= CS8; break;
    }
    // termios has no one-and-a-half stop bits: it is two, as most adapters do.
    if (Settings.stopBits == StopBits::One) t.c_cflag &= ~CSTOPB;
    else t.c_cflag |= CSTOPB;
    t.c_cflag &= ~(PARENB | PARODD);
#ifdef CMSPAR
    t.c_cflag &= ~CMSPAR;
#endif
    switch (Settings.parity) {
        case Parity::None: break;
        case Parity::Even: t.c_cflag |= PARENB; break;
        case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
#ifdef CMSPAR
        // With CMSPAR the parity bit is constant, and PARODD chooses which: set for mark, clear
        // for space.
        case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
#else
        case Parity::Mark:
        case Parity::Space: t.c_cflag |= PARENB; break;
#endif
    }
    // CLOCAL ignores the modem's carrier line; without CREAD the receiver would be off.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (Settings.flowControl == FlowControl::Hardware) t.c_cflag |= CRTSCTS;
    if (Settings.flowControl == FlowControl::Software) t.c_iflag |= IXON | IXOFF;
    // Both at zero make a read return at once with whatever is there, which is how the loop in
    // Poll comes to its end.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        // Kept now, as the tcgetattr below may overwrite errno before the message is built.
        const int erro = errno;
        // A driver that holds only part of a line setting (a pseudo-terminal keeps eight data bits
        // and no parity) refuses to set it again unchanged: the port at the asked speed is taken.
        termios atual{};
        const bool igual = ::tcgetattr(fd_, &atual) == 0 && ::cfgetospeed(&atual) == ::cfgetospeed(&t) && erro == EINVAL;
        if (!igual) throw SerialError("Não foi possível configurar a porta " + Settings.port + ": " + std::strerror(erro));
    }
    // This has to follow tcsetattr, which would otherwise put the line back to 9600.
    if (livre && !velocidadeLivre(fd_, Settings.baudRate))
        throw SerialError("Velocidade não suportada na porta " + Settings.port + ": " + std::strerror(errno));
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    // The state is reset before the callback, so a handler already sees Connected() as false.
    fd_ = -1;
    buffer_.clear();
    if (OnConnectionChange) OnConnectionChange(false);
}

void SerialPort::ShowSetupDialog() {
    if (!SetupDialog) return;
    // The dialog edits a copy, so a cancelled one leaves Settings as it was.
    SerialSettings s = Settings;
    if (SetupDialog(s)) Settings = s;
}

bool SerialPort::WaitForData(int timeoutMs) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A timeout, a failed poll and a hang-up with nothing to read all answer false.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

int SerialPort::Poll() {
    if (fd_ < 0) return 0;
    char bytes[512];
    for (;;) {
        // An empty device, an end of file and an error end the loop alike; what was gathered
        // before is still cut into packets.
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
            buffer_.append(bytes, std::size_t(n));
            continue;
        }
        break;
    }
    int entregues = 0;
    for (;;) {
        std::size_t inicio = 0;
        if (!StartString.empty()) {
            inicio = buffer_.find(StartString);
            if (inicio == std::string::npos) {
                buffer_.clear();
                break;
            }
        }
        if (StopString.empty()) break;
        // The search starts past the start marker, so a stop string equal to it is not found
        // inside it. With no start string and CR LF as the stop, "AB" CR LF "C" gives fim 2, a
        // packet of 4 bytes, and "C" stays for the next call.
        const std::size_t fim = buffer_.find(StopString, inicio + StartString.size());
        if (fim == std::string::npos) break;
        const std::string pacote = buffer_.substr(inicio, fim + StopString.size() - inicio);
        // Erased before the handler runs, so a handler that calls Poll does not get the same
        // packet again, and one that calls Close leaves an empty buffer that ends this loop. Bytes
        // ahead of the start marker go too.
        buffer_.erase(0, fim + StopString.size());
        ++entregues;
        if (OnPacket) OnPacket(pacote);
    }
    return entregues;
}

}  // namespace sys
