// Exceptions and number conversion of our run-time layer.
//
// Every error of the program is one of these exceptions. Messages are UTF-8;
// the window shows them through the application's default error display.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A failing operation on a text file; ErrorCode is the code of the I/O error table.
class EInOutError : public Exception {
public:
    // What lies behind a "Disk full", where the system tells: the medium (or a
    // quota) is full, or the file would pass the size a file may have.
    enum class TCause { Other, DiskFull, FileTooLarge };

    EInOutError(int errorCode, std::string message, TCause cause = TCause::Other)
        : Exception(std::move(message)), ErrorCode(errorCode), Cause(cause)
    {
    }

    int ErrorCode;
    TCause Cause;
};

// A text that is no valid number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Stream errors of the file commands: a file that cannot be opened or created,
// a write or read that moves fewer bytes than it should.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// An operation that a control cannot carry out, such as a text above a pane's capacity.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// Converts a decimal or hexadecimal text to a signed 32-bit integer.
// Accepted: leading blanks (code 32 only), then an optional "+" or "-" and
// decimal digits within the 32-bit range, or one of "$", "x", "X", "0x", "0X"
// and hexadecimal digits up to FFFFFFFF, taken as a signed 32-bit number.
// Nothing may follow the digits. Anything else throws EConvertError
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);
