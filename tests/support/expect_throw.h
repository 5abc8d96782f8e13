#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// "This throws that kind of exception, with this text": for GoogleTest,
//   EXPECT_TRUE(support::throws<SerialError>([&] { port.open(3, line); }, "no such device",
//                                            [](const SerialError& e) {
//                                                EXPECT_EQ(e.cause(), Cause::NoSuchDevice);
//                                            }))
//       << c.name;
// The check may make EXPECT_* of its own or return false when the exception does not fit; the
// result says what went wrong, and a message streamed into the EXPECT_TRUE names the case.
namespace support {

namespace detail {

struct NoCheck {
    template <typename E>
    bool operator()(const E&) const {
        return true;
    }
};

template <typename E, typename Check>
bool passes(Check& check, const E& e) {
    if constexpr (std::is_void_v<std::invoke_result_t<Check&, const E&>>) {
        const bool before = ::testing::Test::HasFailure();
        check(e);
        return before || !::testing::Test::HasFailure();
    } else {
        return static_cast<bool>(check(e));
    }
}

}  // namespace detail

// Runs `call`; passes when it throws an E whose what() contains `whatHas` (when not empty) and
// that `check` accepts.
template <typename E, typename Call, typename Check = detail::NoCheck>
::testing::AssertionResult throws(Call&& call, std::string_view whatHas, Check check = {}) {
    try {
        std::forward<Call>(call)();
    } catch (const E& e) {
        const std::string what = e.what();
        if (!whatHas.empty() && what.find(whatHas) == std::string::npos) {
            return ::testing::AssertionFailure()
                   << "threw \"" << what << "\", without \"" << whatHas << "\"";
        }
        if (!detail::passes(check, e)) {
            return ::testing::AssertionFailure() << "threw \"" << what << "\", not as expected";
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& other) {
        return ::testing::AssertionFailure()
               << "threw another kind of exception: \"" << other.what() << "\"";
    } catch (...) {
        return ::testing::AssertionFailure() << "threw something that is no std::exception";
    }
    return ::testing::AssertionFailure() << "threw nothing";
}

// The same without a text to look for.
template <typename E, typename Call, typename Check = detail::NoCheck>
requires(std::is_invocable_v<Check&, const E&>)::testing::AssertionResult
    throws(Call&& call, Check check = {}) {
    return throws<E>(std::forward<Call>(call), std::string_view(), std::move(check));
}

}  // namespace support
