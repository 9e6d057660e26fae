// SPDX-License-Identifier: MIT
// The one translation unit that holds the compiled parts of Asio, Asio's TLS
// and Beast (see BOOST_*_SEPARATE_COMPILATION in CMakeLists.txt).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
