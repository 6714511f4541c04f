#pragma once
// A serial port over termios, with the packet assembly of the original's port component: received
// bytes are gathered and every text that ends in the stop string (after the start string, when one
// is set) is handed to OnPacket with both markers still in it, as the component did.
//
// A port is named as the workstation names it ("COM2"); the device behind it comes from the setting
// "serial_port_<NAME>" (environment ZARVENTO_SERIAL_PORT_<NAME>), else /dev/ttyS<n-1> for COMn,
// else the name itself as a path.
//
// Nothing reads by itself: Poll (or the timer that Open starts when a poll interval is given) takes
// what the device has and delivers the packets on the caller's thread.
#include <functional>
#include <stdexcept>
#include <string>

namespace sys {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, Hardware, Software };

struct SerialSettings {
    std::string port = "COM2";
    int baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::Hardware;
};

class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    SerialSettings Settings;
    std::string StartString;
    std::string StopString = "\r\n";
    std::function<void(const std::string& packet)> OnPacket;
    // Told whenever the port opens or closes.
    std::function<void(bool connected)> OnConnectionChange;
    // The port's own setup dialog (port, speed, data bits, stop bits, parity, flow control); answers
    // whether the user confirmed. Without one the dialog changes nothing.
    std::function<bool(SerialSettings& settings)> SetupDialog;

    bool Connected() const { return fd_ >= 0; }
    // Opens and configures the device; raises SerialError naming the port when it cannot.
    void Open();
    void Close();
    // Shows the setup dialog; a confirmed choice replaces the settings.
    void ShowSetupDialog();
    // Reads what has arrived and delivers the complete packets; answers how many.
    int Poll();
    // Waits up to `timeoutMs` for bytes to read (not for a clock: for the device); answers whether
    // there are any.
    bool WaitForData(int timeoutMs) const;

    // The device path of a port name.
    static std::string DevicePath(const std::string& port);
    // Speeds the port accepts (bits per second): the termios ones and 14400, set as a free speed.
    static bool SupportedBaudRate(int rate);

private:
    void configure();
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace sys
