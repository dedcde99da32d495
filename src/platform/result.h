#pragma once
// One error type for the whole engine: a value, or one human-readable message.

#include <string>
#include <utility>
#include <variant>

namespace quenlark {

// The few causes that change what the user is told; every other cause is Other.
enum class ErrorKind { Other, DiskFull };

struct Error {
    std::string message;
    ErrorKind kind = ErrorKind::Other;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class Result;

// Passes on the error of a failed result: `if (!x) return fail(x);`.
template <class T>
Error fail(const Result<T>& failed) {
    return Error{failed.error(), failed.error_kind()};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(m_state).message; }
    ErrorKind error_kind() const { return std::get<1>(m_state).kind; }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error.message; }
    ErrorKind error_kind() const { return m_error.kind; }

private:
    Error m_error;
    bool m_failed = false;
};

}  // namespace quenlark
