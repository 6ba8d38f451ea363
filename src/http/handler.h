// `http::Handler`: the route handler the server owns and calls on its worker thread, once per request
// that passed the gate. It may block and may throw; the gate turns a throw into a 500 answer.
#pragma once

#include <functional>

#include "http/request.h"
#include "http/response.h"

namespace http {

using Handler = std::function<Response(const Request&)>;

}  // namespace http
