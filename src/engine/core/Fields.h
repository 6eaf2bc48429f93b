/*
 * Turns the declared members of a component or plain struct into a list of named readers and
 * writers, and converts each value type to and from JSON. A collector runs the static declaration
 * once per type, picks each member's codec at compile time and hides it behind functions on void
 * pointers, so ordinary code can walk the list. Codecs for lists, maps and structs call those of
 * their elements and pass one context down. References may be queued in that context, to be
 * resolved by the caller later. Registration wraps the same list to take Component pointers.
 */
#pragma once
// Declared fields. Each component declares its fields once:
//
//   class Spinner : public Engine::Component {
//     ORVIK_COMPONENT(Spinner)
//    public:
//     float speed = 90;
//     Engine::Ref<Engine::GameObject> target;
//     static void DeclareFields(auto& f) { f("speed", &Spinner::speed)("target", &Spinner::target); }
//   };
//   ORVIK_REGISTER_COMPONENT(Spinner)   // in the .cpp
//
// A subclass calls its base first: `Base::DeclareFields(f);`. That one declaration loads
// templates and scenes, writes the state dump and feeds the inspector. Plain structs with a
// DeclareFields of their own can be fields too (as JSON objects), and so can vectors of them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

using Json = nlohmann::json;

// Where a value is being read, for messages and for references resolved after the whole
// template exists.
struct FieldReadContext {
  std::string file;
  std::string objectPath;
  // Dotted path of the field being read, kept up to date by ReadFields as it enters and leaves
  // nested objects.
  std::string field;
  GameObject* root = nullptr;  // references are paths relative to this object, or "/..." from its scene
  // When set, reference reads add a resolver here instead of searching at once. The caller must
  // run them while the members they fill are still at the same addresses.
  std::vector<std::function<std::optional<std::string>()>>* deferred = nullptr;

  // ReadFields looks for ": object '" in an error to tell whether it already names its place, so
  // this wording and that search must change together.
  std::string Where() const {
    return file + ": object '" + objectPath + "' field '" + field + "'";
  }
};

using FieldError = std::optional<std::string>;

// Names for enum fields: specialise to read and write enums by name (numbers are accepted too).
template <typename E>
struct EnumNames {
  // Without a specialisation an enum is written and read as a number only.
  static constexpr bool defined = false;
};
// Use it at global scope, since it specialises a template by its Engine:: name, and before the
// enum's codec is first used.
#define ORVIK_ENUM_NAMES(Enum, ...)                                                \
  template <>                                                                      \
  struct Engine::EnumNames<Enum> {                                                 \
    static constexpr bool defined = true;                                          \
    static const std::vector<std::pair<Enum, const char*>>& entries() {            \
      static const std::vector<std::pair<Enum, const char*>> e = {__VA_ARGS__};    \
      return e;                                                                    \
    }                                                                              \
  };

// Left without a body on purpose: a member whose type has no codec stops the build. The second
// parameter gives the specialisations below a place for their conditions.
template <typename T, typename = void>
struct FieldCodec;

template <typename Owner>
class Fields;

// True when calling T::DeclareFields with a collector for T compiles; this separates structs that
// can be fields from other classes.
template <typename T>
concept HasDeclaredFields = requires(Fields<T>& f) { T::DeclareFields(f); };

// One field with its type erased. `owner` must point to the very type the list was built for,
// because the cast back from void is unchecked.
struct FieldInfo {
  std::string name;
  std::string type;
  std::function<Json(const void* owner)> write;
  std::function<FieldError(void* owner, const Json& value, FieldReadContext& ctx)> read;
};

// Collects the fields of Owner (a component or a plain struct).
template <typename Owner>
class Fields {
 public:
  // C may be a base of Owner, which lets a subclass pass its collector to Base::DeclareFields. The
  // void pointer is cast to Owner first, and the member pointer then finds the base part.
  template <typename F, typename C>
  Fields& operator()(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, Owner>, "field of another class");
    FieldInfo info;
    info.name = name;
    info.type = FieldCodec<F>::TypeName();
    info.write = [member](const void* o) { return FieldCodec<F>::Write(static_cast<const Owner*>(o)->*member); };
    info.read = [member](void* o, const Json& v, FieldReadContext& ctx) {
      return FieldCodec<F>::Read(v, static_cast<Owner*>(o)->*member, ctx);
    };
    Add(std::move(info));
    return *this;
  }

  // A field with side effects: get(const Owner&) -> V, set(Owner&, V).
  template <typename V, typename Get, typename Set>
  Fields& Property(const char* name, Get get, Set set) {
    FieldInfo info;
    info.name = name;
    info.type = FieldCodec<V>::TypeName();
    info.write = [get](const void* o) { return FieldCodec<V>::Write(get(*static_cast<const Owner*>(o))); };
    info.read = [set](void* o, const Json& v, FieldReadContext& ctx) -> FieldError {
      // Read into a temporary so that the setter runs only after a successful read. A struct value
      // starts from V{}, so keys missing in the JSON reach the setter as defaults, not as the
      // owner's current values.
      V value{};
      if (auto err = FieldCodec<V>::Read(v, value, ctx)) return err;
      set(*static_cast<Owner*>(o), value);
      return std::nullopt;
    };
    Add(std::move(info));
    return *this;
  }

  std::vector<FieldInfo> list;

 private:
  // Declaring a name again replaces the earlier entry but keeps its position, so a subclass that
  // calls its base first can redefine a base field.
  void Add(FieldInfo info) {
    for (auto& f : list)
      if (f.name == info.name) { f = std::move(info); return; }
    list.push_back(std::move(info));
  }
};

template <typename T>
const std::vector<FieldInfo>& FieldsOf() {
  // Built on the first call for each T and kept for the rest of the run, so callers may hold the
  // reference. A type without a declaration gets an empty list.
  static const std::vector<FieldInfo> fields = [] {
    Fields<T> f;
    if constexpr (HasDeclaredFields<T>) T::DeclareFields(f);
    return f.list;
  }();
  return fields;
}

// Reads an object's declared fields from JSON; unknown keys are errors unless listed in `skip`.
FieldError ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& object,
                      FieldReadContext& ctx, const std::vector<std::string>& skip = {});
Json WriteFields(const std::vector<FieldInfo>& fields, const void* owner);

// ---------------------------------------------------------------- codecs

std::string JsonTypeName(const Json& v);
FieldError TypeError(const Json& v, const char* expected);

template <>
struct FieldCodec<bool> {
  static const char* TypeName() { return "bool"; }
  static Json Write(bool v) { return v; }
  static FieldError Read(const Json& j, bool& out, FieldReadContext&) {
    // Strict: 0 and 1 are refused, as are the strings "true" and "false".
    if (!j.is_boolean()) return TypeError(j, "a boolean");
    out = j.get<bool>();
    return std::nullopt;
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static const char* TypeName() { return "int"; }
  static Json Write(T v) { return v; }
  static FieldError Read(const Json& j, T& out, FieldReadContext&) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
      out = j.get<T>();
      return std::nullopt;
    }
    // Accepts a float that holds a whole number: 3.0 survives the trip through int64_t, while 3.5
    // comes back as 3 and is refused.
    if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<int64_t>(j.get<double>()))) {
      out = static_cast<T>(j.get<double>());
      return std::nullopt;
    }
    return TypeError(j, "an integer");
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static const char* TypeName() { return "float"; }
  // JSON has no form for infinity or NaN, so these are written as null.
  static Json Write(T v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
  static FieldError Read(const Json& j, T& out, FieldReadContext&) {
    if (!j.is_number()) return TypeError(j, "a number");
    out = j.get<T>();
    return std::nullopt;
  }
};

template <>
struct FieldCodec<std::string> {
  static const char* TypeName() { return "string"; }
  static Json Write(const std::string& v) { return v; }
  static FieldError Read(const Json& j, std::string& out, FieldReadContext&) {
    if (!j.is_string()) return TypeError(j, "a string");
    out = j.get<std::string>();
    return std::nullopt;
  }
};

FieldError ReadFloats(const Json& j, float* out, int n, const char* expected);

template <int N, typename Scalar, glm::qualifier Q>
struct FieldCodec<glm::vec<N, Scalar, Q>> {
  using V = glm::vec<N, Scalar, Q>;
  static const char* TypeName() { return N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4"; }
  static Json Write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static FieldError Read(const Json& j, V& out, FieldReadContext&) {
    // All parts are read here first, so a bad element leaves `out` untouched. Integer vectors pass
    // through float too and lose fractions: [1.9, 2] becomes 1 and 2.
    float tmp[4];
    if (auto err = ReadFloats(j, tmp, N, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]")) return err;
    for (int i = 0; i < N; ++i) out[i] = static_cast<Scalar>(tmp[i]);
    return std::nullopt;
  }
};

// Rotations read as Euler degrees [x, y, z] or a quaternion [x, y, z, w]; written as Euler.
template <>
struct FieldCodec<Quaternion> {
  static const char* TypeName() { return "rotation"; }
  static Json Write(const Quaternion& q) {
    const Vector3 e = EulerAngles(q);
    return Json::array({e.x, e.y, e.z});
  }
  static FieldError Read(const Json& j, Quaternion& out, FieldReadContext&) {
    float t[4];
    // The length picks the form: four numbers are a quaternion, and anything else must be three
    // angles.
    if (j.is_array() && j.size() == 4) {
      if (auto err = ReadFloats(j, t, 4, "[x, y, z, w]")) return err;
      // The constructor takes w first while the JSON has it last, so [0, 0, 0, 1] is the identity.
      // Normalising makes [0, 0, 0, 2] the same rotation.
      out = glm::normalize(Quaternion(t[3], t[0], t[1], t[2]));
      return std::nullopt;
    }
    if (auto err = ReadFloats(j, t, 3, "Euler degrees [x, y, z]")) return err;
    out = Euler(t[0], t[1], t[2]);
    return std::nullopt;
  }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* TypeName() { return "enum"; }
  static Json Write(E v) {
    if constexpr (EnumNames<E>::defined) {
      // The first entry with this value gives the name, so an alias for reading old names belongs
      // after the preferred one. A value without an entry falls through to its number, which Read
      // accepts.
      for (auto& [value, name] : EnumNames<E>::entries())
        if (value == v) return name;
    }
    return static_cast<int64_t>(v);
  }
  static FieldError Read(const Json& j, E& out, FieldReadContext&) {
    if (j.is_number_integer()) {
      // Taken as it stands, without a look at the named entries.
      out = static_cast<E>(j.get<int64_t>());
      return std::nullopt;
    }
    if constexpr (EnumNames<E>::defined) {
      if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (auto& [value, name] : EnumNames<E>::entries())
          if (s == name) { out = value; return std::nullopt; }
        return "unknown value \"" + s + "\"";
      }
      return TypeError(j, "a name or a number");
    }
    return TypeError(j, "a number");
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static const char* TypeName() { return "list"; }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
  // The JSON list replaces the old contents; nothing is merged. Each element starts from its
  // default value, and an error carries its index, as in "element 2: expected a number, got a
  // string".
  static FieldError Read(const Json& j, std::vector<T>& out, FieldReadContext& ctx) {
    if (!j.is_array()) return TypeError(j, "a list");
    // Elements may hold references resolved later, so the vector must not move after this.
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (auto err = FieldCodec<T>::Read(j[i], out[i], ctx)) return "element " + std::to_string(i) + ": " + *err;
    }
    return std::nullopt;
  }
};

template <typename T>
struct FieldCodec<std::map<std::string, T>> {
  static const char* TypeName() { return "map"; }
  static Json Write(const std::map<std::string, T>& m) {
    Json o = Json::object();
    for (auto& [k, v] : m) o[k] = FieldCodec<T>::Write(v);
    return o;
  }
  static FieldError Read(const Json& j, std::map<std::string, T>& out, FieldReadContext& ctx) {
    if (!j.is_object()) return TypeError(j, "an object");
    out.clear();
    // out[k] creates the entry with a default value and reads into it. Map entries do not move
    // when others are added, so queued reference resolvers can keep pointing at them.
    for (auto& [k, v] : j.items())
      if (auto err = FieldCodec<T>::Read(v, out[k], ctx)) return k + ": " + *err;
    return std::nullopt;
  }
};

// Finds the referenced object; used by the reference codecs.
FieldError ResolveObjectPath(const std::string& path, FieldReadContext& ctx, GameObject*& out);
Json WriteObjectRef(const GameObject* o);

template <typename T>
struct FieldCodec<Ref<T>> {
  static const char* TypeName() { return "reference"; }
  static Json Write(const Ref<T>& r) {
    T* t = r.Get();
    // An empty reference is written as null, which Read turns back into an empty one.
    if (!t) return nullptr;
    if constexpr (std::is_base_of_v<GameObject, T>) {
      return WriteObjectRef(t);
    } else {
      Json j = WriteObjectRef(t->gameObject());
      // Extra information in the output: Read takes the component type from T and does not look at
      // this key.
      j["component"] = t->TypeName();
      return j;
    }
  }
  static FieldError Read(const Json& j, Ref<T>& out, FieldReadContext& ctx) {
    if (j.is_null()) {
      out.Reset();
      return std::nullopt;
    }
    std::string path;
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
      path = j["ref"].get<std::string>();
    } else {
      return TypeError(j, "null or {\"ref\": \"path\"}");
    }
    // `out` is captured by reference and has to stay in place until this runs. The context is
    // copied because ReadFields moves ctx.field on to other keys, and a late error must still name
    // this field.
    auto resolve = [&out, path, ctxCopy = ctx]() mutable -> FieldError {
      GameObject* o = nullptr;
      if (auto err = ResolveObjectPath(path, ctxCopy, o)) return err;
      if constexpr (std::is_base_of_v<GameObject, T>) {
        out = Ref<T>(o);
      } else {
        T* c = o->GetComponent<T>();
        if (!c) return ctxCopy.Where() + ": object '" + path + "' has no " + T::kTypeName;
        out = Ref<T>(c);
      }
      return std::nullopt;
    };
    // Queued reads report success at once; a dangling path shows up only when the caller runs the
    // queue. With no queue the target must already exist.
    if (ctx.deferred) {
      ctx.deferred->push_back(std::move(resolve));
      return std::nullopt;
    }
    if (auto err = resolve()) return err;
    return std::nullopt;
  }
};

// Plain structs with declared fields read and write as JSON objects.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && HasDeclaredFields<T> && !std::is_base_of_v<Component, T>>> {
  static const char* TypeName() { return "object"; }
  static Json Write(const T& v) { return WriteFields(FieldsOf<T>(), &v); }
  static FieldError Read(const Json& j, T& out, FieldReadContext& ctx) {
    if (!j.is_object()) return TypeError(j, "an object");
    // Passing the same context on lets a nested error name the full path, with this field's name
    // in front of the inner key.
    return ReadFields(FieldsOf<T>(), &out, j, ctx);
  }
};

// ---------------------------------------------------------------- component registry

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;  // read and write take the Component*
};

// Table of component types by name, filled through ORVIK_REGISTER_COMPONENT. The registered name
// must equal what TypeName() returns, because ReadComponentFields and WriteComponentFields look
// the type up by it; the two macros below take both from the same class name.
class ComponentRegistry {
 public:
  template <typename T>
  static bool Register(const char* name) {
    ComponentType t;
    t.name = name;
    t.create = [] { return std::unique_ptr<Component>(new T()); };
    for (auto& f : FieldsOf<T>()) {
      // The list from FieldsOf expects a T*, and with several base classes the Component part may
      // lie at another address. Each entry is therefore copied and wrapped, which leaves the
      // shared list as it was for direct use.
      FieldInfo g = f;
      // Stored as Component*; convert to T* before the field's own cast.
      g.write = [w = f.write](const void* c) { return w(static_cast<const T*>(static_cast<const Component*>(c))); };
      g.read = [r = f.read](void* c, const Json& v, FieldReadContext& ctx) {
        return r(static_cast<T*>(static_cast<Component*>(c)), v, ctx);
      };
      t.fields.push_back(std::move(g));
    }
    Add(std::move(t));
    // The result carries no news; it gives the registration macro a value to initialise its static
    // with.
    return true;
  }
  static const ComponentType* Find(const std::string& name);
  static std::vector<std::string> Names();

 private:
  static void Add(ComponentType type);
};

// Reads a component's fields from JSON (the "type" and "enabled" keys are handled by callers).
FieldError ReadComponentFields(Component& c, const Json& object, FieldReadContext& ctx);
// The component's declared fields as JSON (an empty object for unregistered components).
Json WriteComponentFields(const Component& c);

}  // namespace Engine

// Ends in a private section, so members after it need their own `public:`. A subclass that leaves
// the macro out inherits its base's type name and is then read and written with the base's fields.
#define ORVIK_COMPONENT(T)                                        \
 public:                                                          \
  static constexpr const char* kTypeName = #T;                    \
  const char* TypeName() const override { return #T; }            \
                                                                  \
 private:

// Two steps are needed because ## pastes its arguments unexpanded: in one step the name would end
// in the word __COUNTER__ instead of its number.
#define ORVIK_FIELDS_CONCAT2(a, b) a##b
#define ORVIK_FIELDS_CONCAT(a, b) ORVIK_FIELDS_CONCAT2(a, b)
// Initialising the static runs the registration without any explicit call. The counter keeps the
// names apart when one source file registers several components.
#define ORVIK_REGISTER_COMPONENT(T)                                                  \
  [[maybe_unused]] static const bool ORVIK_FIELDS_CONCAT(orvik_registered_component_, __COUNTER__) = \
      ::Engine::ComponentRegistry::Register<T>(T::kTypeName);
