#include "trampoline.h"

#include <exception>
#include <new>

#include "messages.h"
#include "zuv/stack.h"

namespace zuv::module {

namespace {

ZUV_THREAD_LOCAL unsigned module_call_depth = 0;

// Raises what a body that unwound left behind.
void raise_current_exception(ModuleState* state) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    const char* what = e.what();
    raise_panic(state,
                what != nullptr && *what != '\0' ? std::string_view(what) : kPanicWithoutMessage);
  } catch (...) {
    raise_panic(state, kPanicWithoutMessage);
  }
}

PyObject* finish(ModuleState* state, CallResult result) noexcept {
  if (!result) {
    std::move(result).error().raise();
    return nullptr;
  }
  PyRef object = std::move(*result);
  // A body that returns an object must return one, and must not leave an exception pending.
  if (!object || PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    raise_panic(state, !object ? "a module function returned no object"
                               : "a module function returned with an exception set");
    return nullptr;
  }
  return object.release();
}

// The state of the module a function is called on, or null with the exception set. A function
// bound to anything else is a fault of the module; a state the collector has cleared (a call
// from a finaliser while the module's cycle is collected) is made again.
ModuleState* entry_state(PyObject* module) noexcept {
  ModuleState* state = module_state(module);
  if (state == nullptr) {
    raise_panic(nullptr, "a module function was called without its module");
    return nullptr;
  }
  if (state->fixed_keys[0] == nullptr && !init_module_state(*state)) return nullptr;
  return state;
}

}  // namespace

ModuleCallScope::ModuleCallScope() noexcept {
  ++module_call_depth;
  // The C++ runtime keeps its exception state per thread, in memory that the C library
  // allocates on a thread's first use and cannot report lacking but by aborting. Touched first,
  // before anything else allocates, it is there for a std::bad_alloc at the end of memory.
  // (The query is declared pure: its result has to be used for the call to stay.)
  [[maybe_unused]] volatile int uncaught = std::uncaught_exceptions();
  entry_ = enter_stack(module_call_depth > 1);
}
ModuleCallScope::~ModuleCallScope() { --module_call_depth; }

bool inside_module_call() noexcept { return module_call_depth > 0; }

bool ModuleCallScope::refused() const noexcept {
  switch (entry_) {
    case StackEntry::Ready: return false;
    case StackEntry::Short: PyErr_SetString(PyExc_ValueError, kNestingTooDeep.data()); return true;
    case StackEntry::OutOfMemory: PyErr_NoMemory(); return true;
  }
  return false;
}

PyObject* module_function_trampoline(Body body, PyObject* module,
                                     const CallArguments& call) noexcept {
  ModuleCallScope scope;
  if (scope.refused()) return nullptr;
  ModuleState* state = entry_state(module);
  if (state == nullptr) return nullptr;
  try {
    return finish(state, body(*state, call));
  } catch (...) {
    raise_current_exception(state);
    return nullptr;
  }
}

PyObject* module_function_trampoline(NoArgumentsBody body, PyObject* module) noexcept {
  ModuleCallScope scope;
  if (scope.refused()) return nullptr;
  ModuleState* state = entry_state(module);
  if (state == nullptr) return nullptr;
  try {
    return finish(state, body());
  } catch (...) {
    raise_current_exception(state);
    return nullptr;
  }
}

int module_exec_trampoline(Result<bool> (*step)(PyObject* module), PyObject* module) noexcept {
  // The step recurses nowhere, and an import refused for its stack would only move the fault.
  ModuleCallScope scope;
  if (scope.entry() == StackEntry::OutOfMemory) {
    PyErr_NoMemory();
    return -1;
  }
  ModuleState* state = module_state(module);
  try {
    Result<bool> result = step(module);
    if (result) return 0;
    std::move(result).error().raise();
    return -1;
  } catch (...) {
    raise_current_exception(state);
    return -1;
  }
}

}  // namespace zuv::module
