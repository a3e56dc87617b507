/*
 * Turns the parsed tree into a typed one, in place: names are bound to declarations, calls to
 * overloads or intrinsics, and implicit conversions become CONVERT nodes. Check builds one
 * Checker, whose Run goes over structs, function signatures, globals and then function bodies, so
 * a body may call a function written after it. Failed expressions take the type ERROR, which later
 * steps pass on without a second message. SemanticInfo joins samplers that flow into each other
 * into classes; what each class is used for is judged after all the bodies. EvaluateConstant folds
 * expressions that are already checked, for uniform defaults and case labels.
 */
#include "checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "intrinsics.h"

namespace cg {

namespace {

// What a conversion converts, for its error message: a literal, a string, or
// a function that spells it. Spelled only when there is an error, so that
// the common case builds no string.
class What {
 public:
  // No constructor copies its argument; the object keeps a pointer to it. A What therefore serves
  // as a temporary for the length of one call and must not be stored past the life of the string
  // or lambda it was made from.
  What(const char* s) : m_s(s) {}
  What(const std::string& s) : m_str(&s) {}
  // The second template parameter admits just those callables whose result makes a std::string.
  // The lambda captures nothing, so it becomes a plain function pointer that still knows F and
  // casts the untyped pointer back; no allocation is needed to hold the callable.
  template <class F, class = decltype(std::string(std::declval<const F&>()()))>
  What(const F& f) : m_obj(&f), m_fn([](const void* o) { return std::string((*static_cast<const F*>(o))()); }) {}
  std::string Text() const {
    // One source is set per constructor, so the order of the tests matters only in that m_s, which
    // defaults to an empty literal, comes last.
    if (m_fn) return m_fn(m_obj);
    if (m_str) return *m_str;
    return m_s;
  }

 private:
  const char* m_s = "";
  const std::string* m_str = nullptr;
  const void* m_obj = nullptr;
  std::string (*m_fn)(const void*) = nullptr;
};

}  // namespace

// A new class starts as its own parent, which makes it a root. The four vectors grow together so
// that one index serves them all: with three classes present, 3 is pushed as the parent and 3 is
// returned.
int SemanticInfo::NewSamplerClass(BaseType k) {
  samplerParent.push_back(static_cast<int>(samplerParent.size()));
  shadowUse.emplace_back();
  plainUse.emplace_back();
  kind.push_back(k);
  return static_cast<int>(samplerParent.size()) - 1;
}

// Follows parents up to the root, the one entry whose parent is itself. The index must be a real
// class: a -1 for "no class" has to be filtered out by the caller.
int SemanticInfo::Find(int i) const {
  while (samplerParent[i] != i) i = samplerParent[i];
  return i;
}

// Joins two classes under the root of a. A negative index means that an expression has no sampler
// class, and the call then does nothing. Since lookups of kind and uses go through the root,
// whatever b's root knew has to be carried over here.
void SemanticInfo::Unite(int a, int b) {
  if (a < 0 || b < 0) return;
  a = Find(a);
  b = Find(b);
  if (a == b) return;
  samplerParent[b] = a;
  // An untyped root takes the other's kind. Two different typed kinds are not detected here, a's
  // would stay; BindCall asks KindsAgree first for that reason.
  if (kind[a] == BaseType::SAMPLER) kind[a] = kind[b];
  // A line of 0 means that no such use was noted yet, so b's location fills a gap but does not
  // replace one that a already has.
  if (shadowUse[a].iLine == 0) shadowUse[a] = shadowUse[b];
  if (plainUse[a].iLine == 0) plainUse[a] = plainUse[b];
}

// Copies the operands deeply, while pVar and pFunction still point to the same declarations.
// bChecked is copied too, so a clone of a checked expression is not checked again. A field added
// to Expr has to be added here, or calls that use default arguments lose it.
std::unique_ptr<Expr> CloneExpr(const Expr& e) {
  auto c = std::make_unique<Expr>();
  c->kind = e.kind;
  c->loc = e.loc;
  c->sName = e.sName;
  for (const auto& op : e.operands) c->operands.push_back(CloneExpr(*op));
  c->target = e.target;
  c->iValue = e.iValue;
  c->dValue = e.dValue;
  c->bValue = e.bValue;
  c->type = e.type;
  c->bLvalue = e.bLvalue;
  c->pVar = e.pVar;
  c->pFunction = e.pFunction;
  c->intrinsic = e.intrinsic;
  c->bIntrinsic = e.bIntrinsic;
  c->iVariant = e.iVariant;
  c->bChecked = e.bChecked;
  c->iField = e.iField;
  c->swizzle = e.swizzle;
  c->matrixElements = e.matrixElements;
  return c;
}

namespace {

// -1 when no implicit conversion exists; otherwise larger means worse.
int ShapeCost(const Type& from, const Type& to) {
  // Compares shapes alone and ignores base types. The costs rank the conversions: 0 for the same
  // shape, 1 between a thin matrix and a vector, 2 for spreading a scalar, 3 for cutting off
  // components.
  if (from.iRows == to.iRows && from.iCols == to.iCols) return 0;
  // A matrix of one row or column and the vector of its numbers.
  bool bThin = IsThin(from) != IsThin(to);
  // float1x3 and float3 convert both ways at cost 1. The last condition keeps two matrices out:
  // float1x4 and float2x2 both hold four numbers and only one of them is thin, yet they do not
  // convert.
  if (bThin && !from.IsScalar() && !to.IsScalar() && from.Components() == to.Components() &&
      (!from.IsMatrix() || !to.IsMatrix()))
    return 1;
  if (from.IsScalar()) return 2;
  // Vectors shrink but do not grow: float4 to float3 or to float costs 3, while float3 to float4
  // falls through to -1.
  if (from.IsVector() && !to.IsMatrix() && to.iCols < from.iCols) return 3;
  if (from.IsMatrix() && to.IsMatrix() && to.iRows <= from.iRows && to.iCols <= from.iCols) return 3;
  return -1;
}

// An ERROR type on either side costs nothing, so a mistake that was already reported does not also
// make a call fail to match. Structs and arrays convert only to an equal type, since they are
// neither samplers nor numeric.
int ConversionCost(const Type& from, const Type& to) {
  if (from.IsError() || to.IsError()) return 0;
  if (from == to) return 0;
  // A typed sampler for an untyped one.
  if (from.IsSampler() && to.IsSampler() && to.base == BaseType::SAMPLER) return 1;
  if (from.IsNumeric() && to.IsNumeric()) {
    int s = ShapeCost(from, to);
    if (s < 0) return -1;
    // A change of base type adds 1 to the cost of the shape: int to float costs 0 + 1 = 1, int to
    // float3 costs 2 + 1 = 3, and int3 to float2 costs 3 + 1 = 4.
    return s + (from.base != to.base ? 1 : 0);
  }
  return -1;
}

// Functions of one argument whose result has the argument's shape. NORMALIZE belongs to them by
// shape, but Arity leaves it out, because it works on a whole vector and must not be applied to a
// matrix row by row.
bool IsFloatFamily(Intrinsic id) {
  switch (id) {
    case Intrinsic::ABS:
    case Intrinsic::ACOS:
    case Intrinsic::ASIN:
    case Intrinsic::ATAN:
    case Intrinsic::CEIL:
    case Intrinsic::COS:
    case Intrinsic::COSH:
    case Intrinsic::DDX:
    case Intrinsic::DDY:
    case Intrinsic::DEGREES:
    case Intrinsic::EXP:
    case Intrinsic::EXP2:
    case Intrinsic::FLOOR:
    case Intrinsic::FRAC:
    case Intrinsic::FWIDTH:
    case Intrinsic::LOG:
    case Intrinsic::LOG10:
    case Intrinsic::LOG2:
    case Intrinsic::RADIANS:
    case Intrinsic::ROUND:
    case Intrinsic::RSQRT:
    case Intrinsic::SATURATE:
    case Intrinsic::SIGN:
    case Intrinsic::SIN:
    case Intrinsic::SINH:
    case Intrinsic::SQRT:
    case Intrinsic::TAN:
    case Intrinsic::TANH:
    case Intrinsic::TRUNC:
    case Intrinsic::NORMALIZE: return true;
    default: return false;
  }
}

// Screen-space derivatives, clip and lookups with a bias exist only in the fragment stage; GLSL
// accepts a bias argument in fragment shaders alone.
bool IsFragmentOnly(Intrinsic id) {
  return id == Intrinsic::DDX || id == Intrinsic::DDY || id == Intrinsic::FWIDTH || id == Intrinsic::CLIP ||
         TextureForm(id) == TexForm::BIAS;
}

// Walks the tree once and fills in the fields that Expr, VarDecl and FunctionDecl reserve for the
// checker. The helpers that take a unique_ptr by reference may put a new node in that slot, so a
// caller that needs the resulting node must read the slot again afterwards.
class Checker {
 public:
  Checker(TranslationUnit& unit, Diagnostics& diags, SemanticInfo& info) : m_unit(unit), m_diags(diags), m_info(info) {}

  bool Run(const std::string& sEntry) {
    for (auto& s : m_unit.structs) CheckStruct(*s);
    // The outermost scope has to exist before the first Declare or Lookup. It stays on the stack
    // to the end and holds the globals and glstate.
    m_scopes.emplace_back();
    // Signatures are registered before globals and bodies, so that an initial value or a body can
    // call any function whatever its place in the source.
    for (auto& f : m_unit.functions) RegisterFunction(*f);
    for (auto& g : m_unit.globals) CheckGlobal(*g);
    // Every body is checked, but its diagnostics are set aside by function. Errors in a function
    // that the chosen entry does not reach therefore do not fail the compilation.
    std::unordered_map<const FunctionDecl*, std::vector<Diagnostic>> found;
    for (auto& f : m_unit.functions) {
      if (!f->body || m_diags.Full()) continue;
      size_t mark = m_diags.Items().size();
      CheckFunction(*f, f->sName == sEntry);
      found[f.get()] = m_diags.Extract(mark);
    }
    // The errors of the functions that the program runs, in their order.
    std::set<const FunctionDecl*> reached;
    // The walk starts from the functions that initial values call and from the entry. BindCall
    // records definitions, not prototypes, as callees, so the pointers match the keys of found.
    std::vector<const FunctionDecl*> pending(m_unit.initCallees.begin(), m_unit.initCallees.end());
    for (auto& f : m_unit.functions)
      if (f->body && f->sName == sEntry) pending.push_back(f.get());
    while (!pending.empty()) {
      const FunctionDecl* f = pending.back();
      pending.pop_back();
      // Inserting into the set fails for a function seen before, which ends the walk for recursion
      // and for callees shared by several functions.
      if (!reached.insert(f).second) continue;
      pending.insert(pending.end(), f->callees.begin(), f->callees.end());
    }
    // Goes through the declaration order again because the set is ordered by address, which would
    // give the messages an arbitrary order.
    for (auto& f : m_unit.functions)
      if (reached.count(f.get()))
        for (const Diagnostic& d : found[f.get()]) m_diags.Add(d);
    for (const KindUse& u : m_kindUses) {
      BaseType& k = m_info.kind[m_info.Find(u.iClass)];
      // k refers to the entry of the root, so the first lookup settles the kind of the whole
      // class. If tex2D comes first and texCUBE later on the same untyped sampler, k is SAMPLER2D
      // by then and the second use is the error.
      if (k == BaseType::SAMPLER) k = u.kind;
      if (k != u.kind)
        Error(u.loc, "an untyped sampler is used as " + TypeName(Type::Scalar(k)) + " and as " +
                         TypeName(Type::Scalar(u.kind)));
    }
    for (size_t i = 0; i < m_info.samplerParent.size(); ++i) {
      // After Unite, the uses of a class are complete at its root alone; the other entries are
      // skipped so that a conflict is reported once.
      if (m_info.Find(static_cast<int>(i)) != static_cast<int>(i)) continue;
      if (m_info.shadowUse[i].iLine > 0 && m_info.plainUse[i].iLine > 0) {
        // Puts the message at whichever of the two uses stands further down, as that is the one
        // that conflicts with what came before.
        SourceLoc later =
            m_info.shadowUse[i].iLine > m_info.plainUse[i].iLine ? m_info.shadowUse[i] : m_info.plainUse[i];
        Error(later, "a sampler is used both for a shadow-map comparison and for an ordinary lookup");
      }
    }
    return !m_diags.HasErrors();
  }

 private:
  void Error(SourceLoc loc, const std::string& s) { m_diags.Error(loc, s); }

  // --- declarations --------------------------------------------------------

  // glstate: the OpenGL state that the ARB profiles read, as Cg programs
  // name it (glstate.matrix.mvp, glstate.light[0].position, ...); declared
  // at its first use, in the outermost scope, unless the program has a
  // glstate of its own.
  const StructDecl* BuiltinStruct(const char* name, const std::vector<std::pair<std::string, Type>>& fields) {
    // The struct is owned through a unique_ptr, so the pointer returned stays valid while
    // builtinStructs grows. Types built from it by StructType depend on that.
    auto s = std::make_unique<StructDecl>();
    s->sName = name;
    for (const auto& f : fields) {
      StructField field;
      field.sName = f.first;
      field.type = f.second;
      s->fields.push_back(field);
    }
    m_unit.builtinStructs.push_back(std::move(s));
    return m_unit.builtinStructs.back().get();
  }

  static Type StructType(const StructDecl* s) {
    Type t;
    t.base = BaseType::STRUCT;
    t.pStruct = s;
    return t;
  }

  void DeclareGlState() {
    // When the program declares its own glstate but this use comes before that declaration,
    // m_unit.glstate stays null and Lookup reports the name as not found.
    for (const auto& g : m_unit.globals)
      if (g->sName == "glstate") return;  // the program's own
    const Type m4 = Type::Matrix(BaseType::FLOAT, 4, 4), v4 = Type::Vector(BaseType::FLOAT, 4);
    const Type m4x8 = Type::Array(m4, 8);
    // Inner structs are built before the structs that contain them, since a field's type needs the
    // finished pointer. The set is a struct of its own without the three variants, so
    // glstate.matrix.inverse.modelview[0] resolves and a second .inverse in the chain does not.
    const StructDecl* set = BuiltinStruct("glstate_matrix_set", {{"mvp", m4},
                                                                 {"modelview", m4x8},
                                                                 {"projection", m4},
                                                                 {"texture", m4x8},
                                                                 {"program", m4x8},
                                                                 {"palette", m4x8}});
    const StructDecl* matrix = BuiltinStruct("glstate_matrix", {{"mvp", m4},
                                                                {"modelview", m4x8},
                                                                {"projection", m4},
                                                                {"texture", m4x8},
                                                                {"program", m4x8},
                                                                {"palette", m4x8},
                                                                {"inverse", StructType(set)},
                                                                {"transpose", StructType(set)},
                                                                {"invtrans", StructType(set)}});
    const StructDecl* spot = BuiltinStruct("glstate_spot", {{"direction", v4}});
    const StructDecl* light = BuiltinStruct("glstate_light", {{"ambient", v4},
                                                              {"diffuse", v4},
                                                              {"specular", v4},
                                                              {"position", v4},
                                                              {"attenuation", v4},
                                                              {"half", v4},
                                                              {"spot", StructType(spot)}});
    const StructDecl* side = BuiltinStruct("glstate_lightmodel_side", {{"scenecolor", v4}});
    const StructDecl* lightmodel =
        BuiltinStruct("glstate_lightmodel",
                      {{"ambient", v4}, {"scenecolor", v4}, {"front", StructType(side)}, {"back", StructType(side)}});
    // Fields of both faces, then the front and the back face each with the
    // same fields.
    auto sided = [&](const char* szName, const char* szSideName,
                     const std::vector<std::pair<std::string, Type>>& fields) {
      const StructDecl* pSide = BuiltinStruct(szSideName, fields);
      // The fields stand once directly in the struct and again under front and back, so
      // material.diffuse and material.front.diffuse are both accepted.
      std::vector<std::pair<std::string, Type>> all = fields;
      all.push_back({"front", StructType(pSide)});
      all.push_back({"back", StructType(pSide)});
      return BuiltinStruct(szName, all);
    };
    const StructDecl* material =
        sided("glstate_material", "glstate_material_side",
              {{"ambient", v4}, {"diffuse", v4}, {"specular", v4}, {"emission", v4}, {"shininess", v4}});
    const StructDecl* fog = BuiltinStruct("glstate_fog", {{"color", v4}, {"params", v4}});
    const StructDecl* lightprod =
        sided("glstate_lightprod", "glstate_lightprod_side", {{"ambient", v4}, {"diffuse", v4}, {"specular", v4}});
    const StructDecl* planes = BuiltinStruct("glstate_texgen_planes", {{"s", v4}, {"t", v4}, {"r", v4}, {"q", v4}});
    const StructDecl* texgen =
        BuiltinStruct("glstate_texgen", {{"eye", StructType(planes)}, {"object", StructType(planes)}});
    const StructDecl* clip = BuiltinStruct("glstate_clip", {{"plane", v4}});
    const StructDecl* point = BuiltinStruct("glstate_point", {{"size", v4}, {"attenuation", v4}});
    const StructDecl* texenv = BuiltinStruct("glstate_texenv", {{"color", v4}});
    const StructDecl* depth = BuiltinStruct("glstate_depth", {{"range", v4}});
    // The array sizes are what CheckIndex tests literal indices against: glstate.light[7] passes
    // and glstate.light[8] is out of range.
    const StructDecl* state = BuiltinStruct("glstate", {{"matrix", StructType(matrix)},
                                                        {"light", Type::Array(StructType(light), 8)},
                                                        {"lightmodel", StructType(lightmodel)},
                                                        {"material", StructType(material)},
                                                        {"fog", StructType(fog)},
                                                        {"lightprod", Type::Array(StructType(lightprod), 8)},
                                                        {"texgen", Type::Array(StructType(texgen), 8)},
                                                        {"clip", Type::Array(StructType(clip), 6)},
                                                        {"point", StructType(point)},
                                                        {"texenv", Type::Array(StructType(texenv), 8)},
                                                        {"depth", StructType(depth)}});
    m_unit.glstate = std::make_unique<VarDecl>();
    VarDecl& v = *m_unit.glstate;
    v.sName = "glstate";
    v.type = StructType(state);
    v.storage = Storage::GLOBAL;
    // Being constant makes CheckName refuse it as an lvalue. It has no initial value, so
    // EvaluateConstant does not take it for a compile-time constant.
    v.bConst = true;
    v.sGlslName = "glstate";
    // Goes into the first scope, not the current one: the first use may lie deep inside a
    // function, whose scopes are popped while later functions still need the name.
    m_scopes.front()[v.sName] = &v;
  }

  // All elements of a sampler array share one class. Other types leave the index as it was,
  // normally -1, and the samplers inside a struct get their classes from the struct's own fields.
  void AssignSamplerClass(const Type& t, int& iClass) {
    if (t.IsSampler()) iClass = m_info.NewSamplerClass(t.base);
    if (t.IsArray() && t.pElement->IsSampler()) iClass = m_info.NewSamplerClass(t.pElement->base);
  }

  // Two classes of samplers that become one must not be of two kinds.
  bool KindsAgree(int a, int b) {
    // A side without a class has nothing to disagree about. An untyped side agrees with any kind,
    // because Unite will let it take the other's.
    if (a < 0 || b < 0) return true;
    BaseType ka = m_info.kind[m_info.Find(a)], kb = m_info.kind[m_info.Find(b)];
    return ka == BaseType::SAMPLER || kb == BaseType::SAMPLER || ka == kb;
  }

  // Returns whether an object of this type can exist. For an ERROR type the answer is false
  // without a message, since the failure that produced it has been reported.
  bool CheckObjectType(const Type& t, SourceLoc loc, const std::string& sWhat) {
    if (t.IsError()) return false;
    // IsVoid is false for every array, so an array of void needs its own test.
    if (t.IsVoid() || (t.IsArray() && t.pElement->IsVoid())) {
      Error(loc, sWhat + " cannot have the type void");
      return false;
    }
    return true;
  }

  // The sampler classes sit on the fields of the declaration, and so are shared by all variables
  // of the struct type. A shadow lookup through one variable and an ordinary one through another,
  // on the same field, therefore count as a conflict.
  void CheckStruct(StructDecl& s) {
    for (StructField& f : s.fields) {
      CheckObjectType(f.type, f.loc, "the field \"" + f.sName + "\"");
      AssignSamplerClass(f.type, f.iSamplerClass);
    }
  }

  // Compares the number and the exact types of the parameters. Names, directions, default values
  // and the return type do not take part.
  static bool SameSignature(const FunctionDecl& a, const FunctionDecl& b) {
    if (a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
      if (a.params[i]->type != b.params[i]->type) return false;
    return true;
  }

  // Enters a function in the overload table, or links it to an entry with the same signature. One
  // entry per signature is kept, so a prototype and its definition cannot compete as two equally
  // good overloads.
  void RegisterFunction(FunctionDecl& f) {
    if (f.returnType.HoldsSampler()) Error(f.loc, "a function cannot return a sampler");
    for (auto& p : f.params) {
      CheckObjectType(p->type, p->loc, "the parameter \"" + p->sName + "\"");
      AssignSamplerClass(p->type, p->iSamplerClass);
      if (p->type.HoldsSampler() && p->dir != ParamDir::IN) Error(p->loc, "a sampler parameter cannot be out or inout");
      if (p->init) {
        // The default value is checked once, here, with no current function. Calls that leave the
        // argument out receive clones of this checked expression.
        CheckExpr(p->init);
        // The order of the tests counts: conversion comes first, so that EvaluateConstant sees the
        // value in the parameter's type, and for a uniform it also fills defaultValue. A parameter
        // that is not uniform may have a default that is no constant.
        if (Convert(p->init, p->type, [&] { return "the default value of \"" + p->sName + "\""; }) && p->bUniform &&
            (!IsNumericData(p->type) || !EvaluateConstant(*p->init, p->defaultValue)))
          Error(p->init->loc, "the initial value of the uniform \"" + p->sName + "\" must be a numeric constant");
      }
    }
    std::vector<FunctionDecl*>& overloads = m_functions[f.sName];
    for (FunctionDecl* g : overloads) {
      if (!SameSignature(*g, f)) continue;
      if (g->returnType != f.returnType) {
        Error(f.loc, "\"" + f.sName + "\" is declared again with another return type");
        return;
      }
      if (f.body) {
        if (g->pDefinition) {
          Error(f.loc, "redefinition of the function \"" + f.sName + "\"");
          return;
        }
        // Calls find the earlier declaration g in the table and reach the body through this
        // pointer. Without it a call would be told that the function is never defined.
        g->pDefinition = &f;
      }
      f.pDefinition = f.body ? &f : nullptr;
      m_linked[&f] = g;
      return;
    }
    f.pDefinition = f.body ? &f : nullptr;
    overloads.push_back(&f);
  }

  void CheckGlobal(VarDecl& v) {
    // A variable with a bad type is still declared, so that its uses do not add messages about an
    // undefined name.
    if (!CheckObjectType(v.type, v.loc, "the variable \"" + v.sName + "\"")) {
      Declare(v);
      return;
    }
    // In Cg a global that is neither static nor const is a uniform even without the keyword. This
    // must come before the sampler test below, which accepts a plain global sampler for this
    // reason.
    if (!v.bStatic && !v.bConst) v.bUniform = true;
    if (v.bUniform && v.bStatic) Error(v.loc, "\"" + v.sName + "\" cannot be both uniform and static");
    AssignSamplerClass(v.type, v.iSamplerClass);
    if (v.type.HoldsSampler() && !v.bUniform) Error(v.loc, "the sampler \"" + v.sName + "\" must be uniform");
    if (v.bConst && !v.bUniform && !v.init) Error(v.loc, "the constant \"" + v.sName + "\" needs an initial value");
    if (v.init) {
      CheckInit(v.init, v.type, [&] { return "the initial value of \"" + v.sName + "\""; });
      // Skips the test for a constant when the initial value has already failed, to give one
      // message and not two. EvaluateConstant stores the components in defaultValue as it tests
      // them.
      if (v.bUniform && !v.init->type.IsError()) {
        if (!IsNumericData(v.type) || !EvaluateConstant(*v.init, v.defaultValue))
          Error(v.init->loc, "the initial value of the uniform \"" + v.sName + "\" must be a numeric constant");
      }
    }
    // Declared after its initial value is checked, so the value cannot refer to the variable
    // itself.
    Declare(v);
  }

  void Declare(VarDecl& v) {
    auto& scope = m_scopes.back();
    // Looks at the innermost scope alone: hiding a name of an outer scope is allowed. On a
    // duplicate the first declaration stays in force.
    if (scope.count(v.sName)) {
      Error(v.loc, "redeclaration of \"" + v.sName + "\"");
      return;
    }
    scope[v.sName] = &v;
  }

  VarDecl* Lookup(const std::string& s) {
    // Searches from the innermost scope outwards, so the nearest declaration wins.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
      auto f = it->find(s);
      if (f != it->end()) return f->second;
    }
    // Declares the built-in state only when a name lookup has failed everywhere, and once, as
    // glstate is set afterwards. Programs that do not use it carry none of its structs.
    if (s == "glstate" && !m_unit.glstate) {
      DeclareGlState();
      return m_unit.glstate.get();
    }
    return nullptr;
  }

  void CheckFunction(FunctionDecl& f, bool bEntry) {
    // m_pFunction tells the statement and call checks which function to annotate. It is null again
    // afterwards, which marks code that belongs to no function, such as the initial values of
    // globals.
    m_pFunction = &f;
    m_scopes.emplace_back();
    for (auto& p : f.params) Declare(*p);
    // The body's outer block shares the parameters' scope.
    for (auto& s : f.body->block)
      if (!bEntry || !SetsSamplerAlias(*s)) CheckStmt(*s);
    m_scopes.pop_back();
    m_pFunction = nullptr;
  }

  // "g = s;" at the top of the entry, for a global sampler g (or a struct
  // that holds samplers) and a uniform s: GLSL cannot assign samplers, so g
  // names s everywhere.
  bool SetsSamplerAlias(Stmt& s) {
    // Returns true when the statement was turned into an alias and needs no further check. For
    // false, CheckFunction passes the same statement on to CheckStmt.
    if (s.kind != StmtKind::EXPRESSION || s.expr->kind != ExprKind::ASSIGN || s.expr->sName != "=") return false;
    Expr& l = *s.expr->operands[0];
    VarDecl* v = l.kind == ExprKind::NAME ? Lookup(l.sName) : nullptr;
    // Needs a global that has no alias and has not been written yet. A second assignment to the
    // same sampler thus falls through to CheckAssign, which refuses to assign samplers.
    if (!v || v->storage != Storage::GLOBAL || !v->type.HoldsSampler() || v->pAlias || v->bWritten) return false;
    std::unique_ptr<Expr>& r = s.expr->operands[1];
    // Checking the right side early does no harm when the answer is false: the node is marked as
    // checked, so CheckAssign will not check it or report its errors again.
    CheckExpr(r);
    if (r->type != v->type || !IsUniformSampler(*r)) return false;
    // Points into the statement's own tree. The statement is emptied by changing its kind and not
    // by freeing its expression, so the pointer lasts as long as the tree.
    v->pAlias = r.get();
    v->bWritten = true;
    // Lookups through either name now count for one sampler, both for its kind and for the shadow
    // test.
    m_info.Unite(v->iSamplerClass, SamplerClassOf(*r));
    s.kind = StmtKind::EMPTY;
    return true;
  }

  static bool IsUniformSampler(const Expr& e) {
    switch (e.kind) {
      case ExprKind::NAME:
        // A variable that is itself an alias is refused, so an alias leads to a real sampler in
        // one step and there are no chains to follow. Any parameter is accepted because the one
        // caller works on the entry's body.
        return e.pVar && (e.pVar->bUniform || e.pVar->storage == Storage::PARAMETER) && !e.pVar->pAlias;
      case ExprKind::MEMBER: return e.iField >= 0 && IsUniformSampler(*e.operands[0]);
      case ExprKind::INDEX: {
        std::vector<double> v;
        // The index must be constant so that the name stands for the same sampler wherever it is
        // used. The value itself is not needed here.
        return EvaluateConstant(*e.operands[1], v) && IsUniformSampler(*e.operands[0]);
      }
      default: return false;
    }
  }

  // --- statements ----------------------------------------------------------

  void CheckCondition(std::unique_ptr<Expr>& e) {
    // The condition must be one number; an int or float is then wrapped into a conversion to bool,
    // which is the type GLSL requires. A vector is an error and is not cut down to its first
    // component.
    CheckExpr(e);
    if (e->type.IsError()) return;
    if (!e->type.IsScalar()) {
      Error(e->loc, "a condition must be a scalar, not " + TypeName(e->type));
      return;
    }
    Convert(e, Type::Scalar(BaseType::BOOL), "the condition");
  }

  void CheckStmt(Stmt& s) {
    if (m_diags.Full()) return;
    switch (s.kind) {
      case StmtKind::BLOCK:
        m_scopes.emplace_back();
        for (auto& b : s.block) CheckStmt(*b);
        m_scopes.pop_back();
        break;
      case StmtKind::DECLARATION:
        for (auto& v : s.decls) {
          // A constant sampler is another name for the sampler it starts with.
          bool bAlias = v->type.IsSampler() && v->bConst && v->init;
          if (CheckObjectType(v->type, v->loc, "the variable \"" + v->sName + "\"") && v->type.HoldsSampler() &&
              !bAlias)
            Error(v->loc, "the sampler \"" + v->sName + "\" must be a uniform, a parameter or a constant");
          if (v->bConst && !v->init) Error(v->loc, "the constant \"" + v->sName + "\" needs an initial value");
          if (v->init) CheckInit(v->init, v->type, [&] { return "the initial value of \"" + v->sName + "\""; });
          // The new name shares the class of the sampler it stands for, so lookups through it are
          // judged together with those of the original.
          if (bAlias) v->iSamplerClass = SamplerClassOf(*v->init);
          // Collected on the function so that the variable can be set up outside it. At that point
          // no parameter or ordinary local exists, hence the limit on what its initial value may
          // read.
          if (v->bStatic && !v->bConst && m_pFunction) {
            // Kept for the whole program and set once, before the entry runs.
            if (v->init && !UsesOnlyGlobals(*v->init))
              Error(v->init->loc,
                    "the initial value of the static variable \"" + v->sName + "\" may use only globals and constants");
            m_pFunction->staticLocals.push_back(v.get());
          }
          // Each variable is declared after its own initial value and before the next declarator:
          // in "float a = 1, b = a;" the second sees the first, and in "float x = x;" the
          // right-hand x is an outer one.
          Declare(*v);
        }
        break;
      case StmtKind::EXPRESSION: CheckExpr(s.expr); break;
      case StmtKind::IF:
        CheckCondition(s.expr);
        CheckScoped(*s.body);
        if (s.elseBody) CheckScoped(*s.elseBody);
        break;
      case StmtKind::WHILE:
      case StmtKind::DO:
        CheckCondition(s.expr);
        // Counts nesting instead of setting a flag, so that leaving an inner loop does not make
        // the rest of the outer body look as if it were outside a loop.
        ++m_iLoops;
        CheckScoped(*s.body);
        --m_iLoops;
        break;
      case StmtKind::SWITCH: CheckSwitch(s); break;
      case StmtKind::CASE:
      case StmtKind::DEFAULT:
        // CheckSwitch handles the labels that stand directly in its body, so a label that arrives
        // here is outside a switch or nested in an inner statement of one.
        Error(s.loc, std::string(s.kind == StmtKind::CASE ? "case" : "default") + " outside the body of a switch");
        break;
      case StmtKind::FOR:
        // The loop has a scope of its own around the body's scope: a variable declared in the
        // first part is visible to the condition, the step and the body and is gone after the
        // loop. Each of the three parts may be missing.
        m_scopes.emplace_back();
        if (s.init) CheckStmt(*s.init);
        if (s.expr) CheckCondition(s.expr);
        if (s.step) CheckExpr(s.step);
        ++m_iLoops;
        CheckScoped(*s.body);
        --m_iLoops;
        m_scopes.pop_back();
        break;
      case StmtKind::RETURN:
        if (m_pFunction->returnType.IsVoid()) {
          if (s.expr) Error(s.loc, "the void function \"" + m_pFunction->sName + "\" cannot return a value");
        } else if (!s.expr) {
          Error(s.loc, "the function \"" + m_pFunction->sName + "\" must return a value");
        } else {
          CheckExpr(s.expr);
          Convert(s.expr, m_pFunction->returnType, "the return value");
        }
        break;
      case StmtKind::BREAK:
        // A break may end a loop or a switch, but continue needs a loop; one inside a switch is
        // accepted when a loop surrounds the switch.
        if (m_iLoops == 0 && m_iSwitches == 0) Error(s.loc, "break outside a loop or switch");
        break;
      case StmtKind::CONTINUE:
        if (m_iLoops == 0) Error(s.loc, "continue outside a loop");
        break;
      case StmtKind::DISCARD:
        m_pFunction->bUsesDiscard = true;
        MarkFragmentOnly(s.loc, "discard");
        break;
      case StmtKind::EMPTY: break;
    }
  }

  // The value is an int or a bool; the labels are distinct integer constants.
  void CheckSwitch(Stmt& s) {
    CheckExpr(s.expr);
    const Type& t = s.expr->type;
    if (!t.IsError()) {
      // A float is refused, although Convert would accept it, because cutting off its fraction
      // would quietly select a case. A bool goes through and becomes an int.
      if (!t.IsScalar() || t.base == BaseType::FLOAT)
        Error(s.expr->loc, "a switch needs an int value, not " + TypeName(t));
      else
        Convert(s.expr, Type::Scalar(BaseType::INT), "the switch value");
    }
    ++m_iSwitches;
    // The whole body is one scope, so a variable declared after one label is also known after the
    // next.
    m_scopes.emplace_back();
    std::set<int64_t> labels;
    bool bDefault = false;
    for (auto& b : s.block) {
      if (b->kind == StmtKind::CASE) {
        CheckExpr(b->expr);
        std::vector<double> v;
        if (b->expr->type.IsError()) continue;
        if (!b->expr->type.IsScalar() || b->expr->type.base == BaseType::FLOAT || !EvaluateConstant(*b->expr, v)) {
          Error(b->loc, "a case label must be an integer constant");
          continue;
        }
        // The label is scalar, so v holds one value. Labels are compared by value and not by
        // spelling: "case 1 + 1" and "case 2" both give 2 and count as a duplicate.
        b->iLabel = static_cast<int64_t>(v[0]);
        if (!labels.insert(b->iLabel).second) Error(b->loc, "the case " + std::to_string(b->iLabel) + " appears twice");
      } else if (b->kind == StmtKind::DEFAULT) {
        if (bDefault) Error(b->loc, "a switch with two default labels");
        bDefault = true;
      } else {
        CheckStmt(*b);
      }
    }
    m_scopes.pop_back();
    --m_iSwitches;
  }

  // Whether an expression reads nothing but globals, static variables and
  // constants: the initial values that are set before the entry runs.
  static bool UsesOnlyGlobals(const Expr& e) {
    // Static locals pass because they are set before the entry runs as well. Names are found at
    // any depth through the operands; literals have none and pass.
    if (e.kind == ExprKind::NAME && e.pVar && e.pVar->storage != Storage::GLOBAL && !e.pVar->bStatic) return false;
    for (const auto& o : e.operands)
      if (!UsesOnlyGlobals(*o)) return false;
    return true;
  }

  // Gives a branch or loop body its own scope even when it is a single declaration without braces.
  // A block adds one more scope inside, which changes nothing.
  void CheckScoped(Stmt& s) {
    m_scopes.emplace_back();
    CheckStmt(s);
    m_scopes.pop_back();
  }

  void MarkFragmentOnly(SourceLoc loc, const std::string& sWhat) {
    if (m_pFunction && m_pFunction->fragmentOnlyLoc.iLine == 0) {
      m_pFunction->fragmentOnlyLoc = loc;
      m_pFunction->sFragmentOnly = sWhat;
    }
  }

  // --- conversions ---------------------------------------------------------

  void Wrap(std::unique_ptr<Expr>& e, const Type& to) {
    // Puts a CONVERT node in the slot with the old expression as its operand. The operand keeps
    // its own type, which EvaluateConstant needs to reshape the value. The new node is not an
    // lvalue, so a converted expression cannot be assigned to.
    auto c = std::make_unique<Expr>();
    c->kind = ExprKind::CONVERT;
    c->loc = e->loc;
    c->type = to;
    c->bChecked = true;
    c->operands.push_back(std::move(e));
    e = std::move(c);
  }

  // Makes the expression have the type to, or reports why it cannot. False without a message means
  // that one of the types was already an error. The text of what is built only on the failing
  // path.
  bool Convert(std::unique_ptr<Expr>& e, const Type& to, const What& what) {
    if (e->type.IsError() || to.IsError()) return false;
    int cost = ConversionCost(e->type, to);
    if (cost < 0) {
      Error(e->loc, "cannot convert " + TypeName(e->type) + " to " + TypeName(to) + " in " + what.Text());
      return false;
    }
    // Equal types leave the slot alone. Otherwise the slot now holds the wrapper, while references
    // taken earlier to the old node or its type stay valid, because the node moves without being
    // destroyed.
    if (e->type != to) Wrap(e, to);
    return true;
  }

  // The type that both operands take in arithmetic: the larger base type,
  // scalars promoted, vectors truncated to the shorter.
  bool CommonType(const Type& a, const Type& b, Type& out) {
    if (!a.IsNumeric() || !b.IsNumeric()) return false;
    // Relies on the order BOOL, INT, FLOAT in BaseType, where the larger value is the wider type.
    // Inserting a numeric type elsewhere in that enum would break this line.
    BaseType base = std::max(a.base, b.base);
    if (a.IsScalar()) {
      // The scalar takes the shape of the other side: int3 with float gives float3.
      out = WithBase(b, base);
      return true;
    }
    if (b.IsScalar()) {
      out = WithBase(a, base);
      return true;
    }
    if (a.IsVector() && b.IsVector()) {
      // float4 with int2 gives float2. Matrices below shrink in both directions, and a vector with
      // a matrix has no common type.
      out = Type::Vector(base, std::min(a.iCols, b.iCols));
      return true;
    }
    if (a.IsMatrix() && b.IsMatrix()) {
      out = Type::Matrix(base, std::min(a.iRows, b.iRows), std::min(a.iCols, b.iCols));
      return true;
    }
    return false;
  }

  // --- expressions ---------------------------------------------------------

  void SetError(Expr& e) { e.type = Type::Error(); }

  // Dispatches on the kind of node and leaves the result in its type. It takes the slot and not
  // the node, like the conversions, so that a checker may replace the expression.
  void CheckExpr(std::unique_ptr<Expr>& slot) {
    Expr& e = *slot;
    // Makes repeated checks free and keeps their messages from appearing twice. SetsSamplerAlias,
    // Flatten and the cloned default arguments count on this.
    if (e.bChecked) return;
    e.bChecked = true;
    switch (e.kind) {
      case ExprKind::INT_LITERAL: e.type = Type::Scalar(BaseType::INT); break;
      case ExprKind::FLOAT_LITERAL: e.type = Type::Scalar(BaseType::FLOAT); break;
      case ExprKind::BOOL_LITERAL: e.type = Type::Scalar(BaseType::BOOL); break;
      case ExprKind::NAME: CheckName(e); break;
      case ExprKind::MEMBER: CheckMember(e); break;
      case ExprKind::INDEX: CheckIndex(e); break;
      case ExprKind::CALL: CheckCall(e); break;
      case ExprKind::CONSTRUCT: CheckConstruct(e); break;
      case ExprKind::CAST: CheckCast(e); break;
      case ExprKind::UNARY: CheckUnary(e); break;
      case ExprKind::BINARY: CheckBinary(e); break;
      case ExprKind::ASSIGN: CheckAssign(slot); break;
      case ExprKind::CONDITIONAL: CheckConditional(e); break;
      case ExprKind::COMMA:
        CheckExpr(e.operands[0]);
        CheckExpr(e.operands[1]);
        e.type = e.operands[1]->type;
        break;
      // CheckInit deals with lists itself, so one that arrives here stands somewhere other than in
      // a declaration's initial value.
      case ExprKind::INIT_LIST:
        Error(e.loc, "an initializer list can only initialize a declaration");
        SetError(e);
        break;
      case ExprKind::CONVERT: break;
    }
  }

  void CheckName(Expr& e) {
    VarDecl* v = Lookup(e.sName);
    if (!v) {
      // A function name without parentheses is a likelier mistake than a misspelt variable, so it
      // has its own message.
      if (m_functions.count(e.sName)) {
        Error(e.loc, "the function \"" + e.sName + "\" is used without a call");
      } else {
        Error(e.loc, "undefined variable \"" + e.sName + "\"");
      }
      SetError(e);
      return;
    }
    e.pVar = v;
    e.type = v->type;
    // A uniform is the program's own copy: assignments change that copy.
    e.bLvalue = !v->bConst;
    // Set for every mention, also when the name is the target of an assignment.
    v->bRead = true;
  }

  // Notes that the variable under an lvalue is written.
  static void MarkWritten(const Expr& e) {
    // Goes down through members, indices and conversions to the variable at the bottom: writing to
    // s.pos[1] marks s. An expression that does not end in a bound name is ignored.
    const Expr* p = &e;
    while ((p->kind == ExprKind::MEMBER || p->kind == ExprKind::INDEX || p->kind == ExprKind::CONVERT) &&
           !p->operands.empty())
      p = p->operands[0].get();
    if (p->kind == ExprKind::NAME && p->pVar) p->pVar->bWritten = true;
  }

  void CheckMember(Expr& e) {
    CheckExpr(e.operands[0]);
    const Type& base = e.operands[0]->type;
    if (base.IsError()) return SetError(e);
    if (base.IsStruct()) {
      const auto& fields = base.pStruct->fields;
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].sName == e.sName) {
          // The flag is mutable because types hold their struct through a const pointer.
          fields[i].bUsed = true;
          e.iField = static_cast<int>(i);
          e.type = fields[i].type;
          // A field can be written exactly when the object it belongs to can.
          e.bLvalue = e.operands[0]->bLvalue;
          return;
        }
      }
      Error(e.loc, "the struct \"" + base.pStruct->sName + "\" has no field \"" + e.sName + "\"");
      return SetError(e);
    }
    if (base.IsScalar() || base.IsVector()) {
      static const std::string xyzw = "xyzw", rgba = "rgba";
      // The first letter decides between the two sets of names, and the rest must come from the
      // same one: .xy and .rg are fine, but .xg fails because g is not in xyzw.
      const std::string* set = xyzw.find(e.sName[0]) != std::string::npos ? &xyzw : &rgba;
      bool bOk = e.sName.size() <= 4;
      std::vector<int> picks;
      for (char c : e.sName) {
        size_t k = set->find(c);
        // A component beyond the vector is an error: .z has the index 2 and a float2 has two
        // columns. A scalar has one, so .x and .xxx are valid on it.
        if (k == std::string::npos || static_cast<int>(k) >= base.iCols) {
          bOk = false;
          break;
        }
        picks.push_back(static_cast<int>(k));
      }
      if (!bOk) {
        Error(e.loc, "bad swizzle \"." + e.sName + "\" of " + TypeName(base));
        return SetError(e);
      }
      e.swizzle = picks;
      e.type = picks.size() == 1 ? Type::Scalar(base.base) : Type::Vector(base.base, static_cast<int>(picks.size()));
      bool bRepeats = false;
      for (size_t i = 0; i < picks.size(); ++i)
        for (size_t j = i + 1; j < picks.size(); ++j) bRepeats |= picks[i] == picks[j];
      // A swizzle that names a component twice, such as .xx, can be read but not written, since
      // the two values would compete for one place.
      e.bLvalue = e.operands[0]->bLvalue && !bRepeats;
      return;
    }
    if (base.IsMatrix()) {
      // ._m01_m12 counts from 0, ._12_23 from 1.
      const std::string& s = e.sName;
      // Reads the name group by group, each an underscore, an optional m and two digits. On a
      // float3x3, _m01_m12 and _12_23 both give the pairs (0,1) and (1,2), as the form without m
      // has 1 subtracted from each digit.
      size_t i = 0;
      bool bOk = !s.empty();
      while (bOk && i < s.size()) {
        if (s[i] != '_') {
          bOk = false;
          break;
        }
        ++i;
        int first = 1;
        if (i < s.size() && s[i] == 'm') {
          first = 0;
          ++i;
        }
        // Two digits must be left in the name; without this test s[i + 1] would read past its end.
        if (i + 2 > s.size()) {
          bOk = false;
          break;
        }
        int r = s[i] - '0' - first, c = s[i + 1] - '0' - first;
        if (r < 0 || c < 0 || r >= base.iRows || c >= base.iCols) bOk = false;
        e.matrixElements.push_back({r, c});
        i += 2;
      }
      // The selection becomes a scalar or a vector, so it can hold four elements at most.
      if (!bOk || e.matrixElements.empty() || e.matrixElements.size() > 4) {
        Error(e.loc, "bad matrix element selection \"." + s + "\" of " + TypeName(base));
        return SetError(e);
      }
      size_t n = e.matrixElements.size();
      e.type = n == 1 ? Type::Scalar(base.base) : Type::Vector(base.base, static_cast<int>(n));
      // Writing is limited to one element of a float matrix. A selection of several elements can
      // be read only, and so can an element of an int or bool matrix.
      e.bLvalue = e.operands[0]->bLvalue && n == 1 && base.base == BaseType::FLOAT;
      return;
    }
    Error(e.loc, TypeName(base) + " has no field \"" + e.sName + "\"");
    SetError(e);
  }

  void CheckIndex(Expr& e) {
    CheckExpr(e.operands[0]);
    CheckExpr(e.operands[1]);
    const Type& base = e.operands[0]->type;
    Type index = e.operands[1]->type;
    if (base.IsError() || index.IsError()) return SetError(e);
    if (!index.IsScalar()) {
      Error(e.operands[1]->loc, "an index must be a scalar, not " + TypeName(index));
      return SetError(e);
    }
    int iSize = 0;
    if (base.IsArray()) {
      e.type = *base.pElement;
      iSize = base.iArraySize;
    } else if (base.IsVector()) {
      e.type = Type::Scalar(base.base);
      iSize = base.iCols;
    } else if (base.IsMatrix()) {
      // Indexing a matrix gives a row: m[i] of a float3x4 is a float4, with i below 3.
      e.type = Type::Vector(base.base, base.iCols);
      iSize = base.iRows;
    } else if (base.IsScalar()) {
      // A float1, as a row of a matrix of one column gives.
      e.type = base;
      iSize = 1;
    } else {
      Error(e.loc, TypeName(base) + " cannot be indexed");
      return SetError(e);
    }
    // A literal index can be tested against the size; a computed one is accepted as it is. The
    // size comes from the type, so a float3 takes 0 to 2.
    if (e.operands[1]->kind == ExprKind::INT_LITERAL && (e.operands[1]->iValue < 0 || e.operands[1]->iValue >= iSize)) {
      Error(e.operands[1]->loc,
            "the index " + std::to_string(e.operands[1]->iValue) + " is out of range for " + TypeName(base));
      return SetError(e);
    }
    Convert(e.operands[1], Type::Scalar(BaseType::INT), "the index");
    // Int and bool matrices are held as float matrices: their rows are
    // read as ints or bools, never written alone.
    e.bLvalue = e.operands[0]->bLvalue && !(base.IsMatrix() && base.base != BaseType::FLOAT);
  }

  // Finds the class that a sampler expression belongs to, or -1 when it has none. An element of an
  // array has the class of the array, whatever the index.
  int SamplerClassOf(const Expr& e) {
    switch (e.kind) {
      case ExprKind::NAME: return e.pVar ? e.pVar->iSamplerClass : -1;
      case ExprKind::MEMBER:
        if (e.iField >= 0 && e.operands[0]->type.IsStruct())
          return e.operands[0]->type.pStruct->fields[e.iField].iSamplerClass;
        return -1;
      case ExprKind::INDEX:
      // Looking through CONVERT matters for calls: a typed sampler given to an untyped parameter
      // has been wrapped by the time BindCall asks for its class.
      case ExprKind::CONVERT: return SamplerClassOf(*e.operands[0]);
      default: return -1;
    }
  }

  std::string ArgTypes(const Expr& e) {
    std::string s = "(";
    for (size_t i = 0; i < e.operands.size(); ++i) s += (i ? ", " : "") + TypeName(e.operands[i]->type);
    return s + ")";
  }

  void CheckCall(Expr& e) {
    bool bArgError = false;
    for (auto& a : e.operands) {
      CheckExpr(a);
      bArgError |= a->type.IsError();
    }
    // With a faulty argument no overload is looked for, as a message about the call would only
    // repeat the first error.
    if (bArgError) return SetError(e);
    auto it = m_functions.find(e.sName);
    Intrinsic id;
    bool bIntrinsic = FindIntrinsic(e.sName, id);
    if (it != m_functions.end()) {
      FunctionDecl* pBest = nullptr;
      int iBestCost = 0;
      bool bAmbiguous = false;
      // Picks the overload with the lowest total cost; a tie is an error unless a cheaper one
      // follows. For f(float) and f(float3), an int argument costs 1 and 3, so the first is
      // chosen. For f(float2) and f(float3), a float4 costs 3 either way and is ambiguous.
      for (FunctionDecl* f : it->second) {
        int cost = CallCost(*f, e);
        if (cost < 0) continue;
        if (!pBest || cost < iBestCost) {
          pBest = f;
          iBestCost = cost;
          bAmbiguous = false;
        } else if (cost == iBestCost) {
          bAmbiguous = true;
        }
      }
      if (pBest && bAmbiguous) {
        Error(e.loc, "the call " + e.sName + ArgTypes(e) + " is ambiguous");
        return SetError(e);
      }
      // A function of the program goes before an intrinsic of the same name as soon as its
      // parameters can take the arguments. When none fits, the call falls back to the intrinsic.
      if (pBest) return BindCall(e, *pBest);
      if (!bIntrinsic) {
        Error(e.loc, "no overload of \"" + e.sName + "\" takes the arguments " + ArgTypes(e));
        return SetError(e);
      }
    }
    if (!bIntrinsic) {
      Error(e.loc, "undefined function \"" + e.sName + "\"");
      return SetError(e);
    }
    e.bIntrinsic = true;
    e.intrinsic = id;
    CheckIntrinsic(e);
  }

  static size_t RequiredArgs(const FunctionDecl& f) {
    // Drops parameters with a default value from the end: f(float a, float b = 1, float c = 2)
    // requires one argument. A default that precedes a parameter without one does not lower the
    // count.
    size_t n = f.params.size();
    while (n > 0 && f.params[n - 1]->init) --n;
    return n;
  }

  int CallCost(const FunctionDecl& f, const Expr& call) {
    // Gives the sum of the conversion costs, or -1 when the call is impossible. Arguments that are
    // left out are covered by default values and cost nothing.
    if (call.operands.size() > f.params.size() || call.operands.size() < RequiredArgs(f)) return -1;
    int total = 0;
    for (size_t i = 0; i < call.operands.size(); ++i) {
      const VarDecl& p = *f.params[i];
      const Expr& a = *call.operands[i];
      if (p.dir != ParamDir::IN) {
        // The argument takes the parameter's value back, converted.
        if (!a.bLvalue || a.type.HoldsSampler()) return -1;
        if (a.type == p.type) continue;
        // For an out parameter the value travels from the parameter to the argument, so the
        // conversion is priced in that direction. An inout one needs both: an int variable given
        // to an inout float costs 1 + 1 = 2.
        int back = ConversionCost(p.type, a.type);
        int in = p.dir == ParamDir::INOUT ? ConversionCost(a.type, p.type) : 0;
        if (back < 0 || in < 0) return -1;
        total += back + in;
        continue;
      }
      int c = ConversionCost(a.type, p.type);
      if (c < 0) return -1;
      total += c;
    }
    return total;
  }

  void BindCall(Expr& e, FunctionDecl& f) {
    // f is the declaration found in the overload table, which may be a prototype. Conversions and
    // sampler classes use the definition, whose parameters have the same types and are the ones
    // that its body reads.
    FunctionDecl* def = f.pDefinition;
    if (!def) {
      Error(e.loc, "the function \"" + f.sName + "\" is declared but never defined");
      return SetError(e);
    }
    for (size_t i = 0; i < e.operands.size(); ++i) {
      const VarDecl& p = *def->params[i];
      if (p.dir == ParamDir::IN) {
        Convert(e.operands[i], p.type, [&] { return "argument " + std::to_string(i + 1) + " of \"" + f.sName + "\""; });
      } else {
        MarkWritten(*e.operands[i]);
        // An out argument must remain an lvalue, so it is not wrapped in a conversion; the variant
        // tells the emitter that the types differ.
        if (e.operands[i]->type != p.type) e.iVariant = VARIANT_OUT_CONVERSION;
      }
      if (p.type.HoldsSampler()) {
        int a = SamplerClassOf(*e.operands[i]);
        // Asked before Unite, which keeps one of two kinds and would hide the conflict. Once
        // united, a lookup in the callee counts for the sampler that the caller passes in.
        if (!KindsAgree(p.iSamplerClass, a)) {
          Error(e.operands[i]->loc,
                "the untyped sampler \"" + p.sName + "\" of \"" + f.sName + "\" is given samplers of two kinds");
          return SetError(e);
        }
        m_info.Unite(p.iSamplerClass, a);
      }
    }
    for (size_t i = e.operands.size(); i < def->params.size(); ++i) {
      // The definition's default value is preferred and the prototype's is the fallback. One of
      // them exists for each missing argument, because CallCost let the call through by the
      // defaults of f.
      const VarDecl* p = def->params[i]->init ? def->params[i].get() : f.params[i].get();
      // Each call owns its operands, so the shared default has to be copied.
      e.operands.push_back(CloneExpr(*p->init));
    }
    e.pFunction = def;
    e.type = def->returnType;
    // Without a current function the call stands in an initial value. Its target goes to
    // initCallees, which Run treats as reached whatever the entry calls. callees and calleeLocs
    // grow together, so that one index gives a call and its place.
    if (m_pFunction) {
      m_pFunction->callees.push_back(def);
      m_pFunction->calleeLocs.push_back(e.loc);
    } else {
      m_unit.initCallees.push_back(def);
    }
  }

  void CheckConstruct(Expr& e) {
    for (auto& a : e.operands) {
      CheckExpr(a);
      if (a->type.IsError()) return SetError(e);
    }
    CheckConstructorArgs(e, e.target);
  }

  // Serves written constructors as well as initializer lists, which CheckInit turns into them. The
  // operands must have been checked before, since their types are read directly.
  void CheckConstructorArgs(Expr& e, const Type& t) {
    e.type = t;
    if (t.IsStruct()) {
      const auto& fields = t.pStruct->fields;
      if (e.operands.size() != fields.size()) {
        Error(e.loc, "the struct \"" + t.pStruct->sName + "\" has " + std::to_string(fields.size()) + " fields, not " +
                         std::to_string(e.operands.size()));
        return SetError(e);
      }
      for (size_t i = 0; i < fields.size(); ++i)
        Convert(e.operands[i], fields[i].type, [&] { return "the field \"" + fields[i].sName + "\""; });
      return;
    }
    if (t.IsArray()) {
      if (e.operands.size() != static_cast<size_t>(t.iArraySize)) {
        Error(e.loc, TypeName(t) + " needs " + std::to_string(t.iArraySize) + " elements, not " +
                         std::to_string(e.operands.size()));
        return SetError(e);
      }
      for (auto& a : e.operands) Convert(a, *t.pElement, "an array element");
      return;
    }
    if (!t.IsNumeric()) {
      Error(e.loc, "cannot construct " + TypeName(t));
      return SetError(e);
    }
    if (e.operands.empty()) {
      Error(e.loc, TypeName(t) + " needs arguments");
      return SetError(e);
    }
    for (auto& a : e.operands) {
      if (!a->type.IsNumeric()) {
        Error(a->loc, "cannot build " + TypeName(t) + " from " + TypeName(a->type));
        return SetError(e);
      }
    }
    if (e.operands.size() == 1) {
      const Type a = e.operands[0]->type;
      // One scalar fills a whole vector, as in float3(1). A matrix is left out, so float4x4(1)
      // goes on to the count of components and fails with 1 instead of 16.
      if (a.IsScalar() && !t.IsMatrix()) {
        Convert(e.operands[0], Type::Scalar(t.base), "the constructor");
        return;
      }
      // One vector or matrix of the same kind: a conversion.
      if (!a.IsScalar() && a.IsMatrix() == t.IsMatrix() && ShapeCost(a, t) >= 0) {
        // A single longer value may be cut: float3(v) with a float4 v drops the last component.
        // With several arguments the count has to match exactly.
        Convert(e.operands[0], t, "the constructor");
        return;
      }
    }
    int total = 0;
    for (auto& a : e.operands) {
      // GLSL 1.20 has the same rule: a matrix argument must be the only one of a matrix
      // constructor.
      if (t.IsMatrix() && a->type.IsMatrix() && e.operands.size() > 1) {
        Error(a->loc, "a matrix constructor takes no matrix among several arguments");
        return SetError(e);
      }
      total += a->type.Components();
      // Changes the base type and keeps the shape, so float4(v.xy, 0, 1) counts 2 + 1 + 1 = 4
      // components and its two ints become floats.
      Convert(a, WithBase(a->type, t.base), "the constructor");
    }
    if (total != t.Components()) {
      Error(e.loc,
            TypeName(t) + " needs " + std::to_string(t.Components()) + " components, not " + std::to_string(total));
      return SetError(e);
    }
  }

  // Checks an initial value against the declared type, following nested lists into arrays and
  // structs. On return the slot may hold a conversion, a constructor or a regrouped list in place
  // of what was written.
  void CheckInit(std::unique_ptr<Expr>& slot, const Type& t, const What& sWhat) {
    Expr& e = *slot;
    if (e.kind != ExprKind::INIT_LIST) {
      CheckExpr(slot);
      Convert(slot, t, sWhat);
      return;
    }
    // Marks the list as handled, because CheckExpr would reject it.
    e.bChecked = true;
    if (t.IsError()) return SetError(e);
    if (t.IsArray() || t.IsStruct()) {
      size_t n = t.IsArray() ? static_cast<size_t>(t.iArraySize) : t.pStruct->fields.size();
      // The values are read as a flat list only if their number differs from the number of
      // elements. For a float2[2], { 1, 2 } has two entries and gives the elements (1, 1) and (2,
      // 2), while { 1, 2, 3, 4 } is regrouped. True from Flatten means that the list is settled,
      // with or without an error.
      if (e.operands.size() != n && Flatten(slot, t, sWhat)) return;
      if (e.operands.size() != n) {
        Error(e.loc, "the initializer list of " + TypeName(t) + " needs " + std::to_string(n) + " elements, not " +
                         std::to_string(e.operands.size()));
        return SetError(e);
      }
      for (size_t i = 0; i < n; ++i)
        CheckInit(e.operands[i], t.IsArray() ? *t.pElement : t.pStruct->fields[i].type, sWhat);
      e.type = t;
      return;
    }
    if (!t.IsNumeric()) {
      Error(e.loc, "an initializer list cannot initialize " + TypeName(t));
      return SetError(e);
    }
    for (auto& a : e.operands) {
      if (a->kind == ExprKind::INIT_LIST) {
        // Inside a matrix, an inner list describes one row and so has as many components as the
        // matrix has columns.
        CheckInit(a, t.IsMatrix() ? Type::Vector(t.base, t.iCols) : Type::Error(), sWhat);
      } else {
        CheckExpr(a);
      }
      if (a->type.IsError()) return SetError(e);
    }
    // A list for a vector or matrix is the same as a constructor call: { 1, 2, 3, 4 } for a float4
    // becomes float4(1, 2, 3, 4), and the rules for counting components are shared.
    e.kind = ExprKind::CONSTRUCT;
    e.target = t;
    CheckConstructorArgs(e, t);
  }

  // The scalars that make up a value of type t; -1 for samplers.
  static int ScalarCount(const Type& t) {
    if (t.IsArray()) {
      int n = ScalarCount(*t.pElement);
      // Multiplies through nested types: a float2[3] holds 2 * 3 = 6 scalars. The -1 must be
      // passed on as it is, since multiplying it would produce a different number.
      return n < 0 ? -1 : n * t.iArraySize;
    }
    if (t.IsStruct()) {
      int total = 0;
      for (const StructField& f : t.pStruct->fields) {
        int n = ScalarCount(f.type);
        if (n < 0) return -1;
        total += n;
      }
      return total;
    }
    return t.IsNumeric() ? t.Components() : -1;
  }

  // { 1, 2, 3, 4 } for a float2[2]: the values of a flat list grouped by the
  // elements and fields of t, as nested lists, and checked. False when the
  // list does not hold the right number of scalars.
  bool Flatten(std::unique_ptr<Expr>& slot, const Type& t, const What& sWhat) {
    Expr& e = *slot;
    int total = 0;
    for (auto& a : e.operands) {
      // A list with inner lists is already grouped. The caller then reports the wrong number of
      // elements.
      if (a->kind == ExprKind::INIT_LIST) return false;
      CheckExpr(a);
      if (!a->type.IsNumeric()) return false;
      total += a->type.Components();
    }
    if (total != ScalarCount(t)) return false;
    // From here on the original list is empty, so the function has to finish the job and return
    // true even after an error.
    std::vector<std::unique_ptr<Expr>> flat = std::move(e.operands);
    size_t i = 0;
    std::unique_ptr<Expr> grouped;
    // The total can be right while a value crosses a border: two float3 values for a float2[3]
    // give 6 scalars, but the first element would need 2 of the 3. Such a list is refused and no
    // value is split.
    if (!Regroup(flat, i, t, e.loc, grouped) || i != flat.size()) {
      Error(e.loc, "the values of the initializer list do not fit the elements of " + TypeName(t));
      SetError(e);
      return true;
    }
    // Frees the old list, so e must not be used after this line. The new list has the number of
    // elements that t wants, and therefore CheckInit does not come back here for it.
    slot = std::move(grouped);
    CheckInit(slot, t, sWhat);
    return true;
  }

  static bool Regroup(std::vector<std::unique_ptr<Expr>>& flat, size_t& i, const Type& t, SourceLoc loc,
                      std::unique_ptr<Expr>& out) {
    // i is a cursor shared by the whole recursion; each scalar place consumes one entry of the
    // flat list. On failure some entries have been moved out already, which is acceptable because
    // the caller gives the list up.
    if (!t.IsArray() && !t.IsStruct() && t.Components() == 1) {
      if (i >= flat.size() || flat[i]->type.Components() != 1) return false;
      out = std::move(flat[i++]);
      return true;
    }
    auto list = std::make_unique<Expr>();
    list->kind = ExprKind::INIT_LIST;
    list->loc = loc;
    if (t.IsArray() || t.IsStruct()) {
      size_t n = t.IsArray() ? static_cast<size_t>(t.iArraySize) : t.pStruct->fields.size();
      for (size_t k = 0; k < n; ++k) {
        std::unique_ptr<Expr> sub;
        if (!Regroup(flat, i, t.IsArray() ? *t.pElement : t.pStruct->fields[k].type, loc, sub)) return false;
        list->operands.push_back(std::move(sub));
      }
    } else {
      int got = 0;
      // Takes values until the vector or matrix is full. Overshooting is a failure: float2 and
      // float2 fill a float3 with 4 components instead of 3.
      while (got < t.Components() && i < flat.size()) {
        got += flat[i]->type.Components();
        list->operands.push_back(std::move(flat[i++]));
      }
      if (got != t.Components()) return false;
    }
    out = std::move(list);
    return true;
  }

  void CheckCast(Expr& e) {
    CheckExpr(e.operands[0]);
    const Type& from = e.operands[0]->type;
    if (from.IsError() || e.target.IsError()) return SetError(e);
    // The operand is not wrapped in a conversion, because the CAST node itself stands for it.
    // EvaluateConstant reshapes the operand's value to this type in the same way.
    e.type = e.target;
    if (from == e.target) return;
    // An explicit cast accepts the shapes that an implicit conversion accepts, with any numeric
    // base type.
    if (from.IsNumeric() && e.target.IsNumeric() && ShapeCost(from, e.target) >= 0) return;
    // (S)0: every field takes the scalar.
    if (from.IsScalar() && e.target.IsStruct() && ScalarCount(e.target) >= 0) return;
    Error(e.loc, "cannot cast " + TypeName(from) + " to " + TypeName(e.target));
    SetError(e);
  }

  // Numbers, or arrays of them: what a constant initial value can give.
  static bool IsNumericData(const Type& t) { return t.IsArray() ? IsNumericData(*t.pElement) : t.IsNumeric(); }

  void CheckUnary(Expr& e) {
    CheckExpr(e.operands[0]);
    const Type& t = e.operands[0]->type;
    if (t.IsError()) return SetError(e);
    const std::string& op = e.sName;
    if (!t.IsNumeric()) {
      Error(e.loc,
            "the operator " + op.substr(op.compare(0, 4, "post") == 0 ? 4 : 0) + " cannot apply to " + TypeName(t));
      return SetError(e);
    }
    if (op == "~") {
      Error(e.loc, "the bitwise operator ~ is not supported: the ARB profiles have no integer bit operations");
      return SetError(e);
    }
    if (op == "!") {
      e.type = WithBase(t, BaseType::BOOL);
      if (t.IsMatrix()) {
        Error(e.loc, "the operator ! cannot apply to " + TypeName(t));
        return SetError(e);
      }
      Convert(e.operands[0], e.type, "the operand of !");
      return;
    }
    if (op == "-" || op == "+") {
      // A bool counts as an int in arithmetic, so -true is the int -1. Vectors and matrices keep
      // their shape.
      e.type = WithBase(t, std::max(t.base, BaseType::INT));
      Convert(e.operands[0], e.type, [&] { return "the operand of " + op; });
      return;
    }
    // ++ and --
    if (!e.operands[0]->bLvalue || t.base == BaseType::BOOL) {
      Error(e.loc,
            "the operand of " + op.substr(op.compare(0, 4, "post") == 0 ? 4 : 0) + " must be a modifiable number");
      return SetError(e);
    }
    // The result is a value and not an lvalue, so the operand cannot be stepped twice in one
    // expression such as ++(++i).
    MarkWritten(*e.operands[0]);
    e.type = t;
  }

  void CheckBinary(Expr& e) {
    CheckExpr(e.operands[0]);
    CheckExpr(e.operands[1]);
    // Copies of the operand types, as they were before the conversions below replace the operands.
    const Type a = e.operands[0]->type, b = e.operands[1]->type;
    if (a.IsError() || b.IsError()) return SetError(e);
    const std::string& op = e.sName;
    if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
      Error(e.loc, "the bitwise operator " + op + " is not supported: the ARB profiles have no integer bit operations");
      return SetError(e);
    }
    Type common;
    if (!CommonType(a, b, common)) {
      Error(e.loc, "the operator " + op + " cannot apply to " + TypeName(a) + " and " + TypeName(b));
      return SetError(e);
    }
    if (op == "&&" || op == "||") {
      if (common.IsMatrix()) {
        Error(e.loc, "the operator " + op + " cannot apply to matrices");
        return SetError(e);
      }
      // Works component by component: a float3 and a bool give a bool3, for which the bool is
      // spread to three components.
      e.type = WithBase(common, BaseType::BOOL);
      Convert(e.operands[0], e.type, [&] { return "the operand of " + op; });
      Convert(e.operands[1], e.type, [&] { return "the operand of " + op; });
      return;
    }
    if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      if (common.IsMatrix()) {
        Error(e.loc, "the operator " + op + " cannot compare matrices");
        return SetError(e);
      }
      // GLSL has no order for bools, so they are compared as ints. Equality is defined for bools
      // and leaves them as they are.
      if (op != "==" && op != "!=") common.base = std::max(common.base, BaseType::INT);
      Convert(e.operands[0], common, "the comparison");
      Convert(e.operands[1], common, "the comparison");
      e.type = WithBase(common, BaseType::BOOL);
      return;
    }
    // Arithmetic is done in int or float: two bools add up to an int, and an int with a float3
    // gives a float3.
    common.base = std::max(common.base, BaseType::INT);
    Convert(e.operands[0], common, [&] { return "the operand of " + op; });
    Convert(e.operands[1], common, [&] { return "the operand of " + op; });
    e.type = common;
  }

  void CheckAssign(std::unique_ptr<Expr>& slot) {
    Expr& e = *slot;
    CheckExpr(e.operands[0]);
    CheckExpr(e.operands[1]);
    const Type lhs = e.operands[0]->type;
    if (lhs.IsError() || e.operands[1]->type.IsError()) return SetError(e);
    if (!e.operands[0]->bLvalue) {
      const Expr& l = *e.operands[0];
      // Starts with the general reason and replaces it when the left side is a constant or a part
      // of an int or bool matrix, where a more exact one is known.
      std::string sWhy = "the left side of " + e.sName + " cannot be assigned to";
      if (l.kind == ExprKind::NAME && l.pVar && l.pVar->bConst)
        sWhy = "the constant \"" + l.sName + "\" cannot be assigned to";
      if ((l.kind == ExprKind::INDEX || l.kind == ExprKind::MEMBER) && l.operands[0]->type.IsMatrix() &&
          l.operands[0]->type.base != BaseType::FLOAT)
        sWhy = "a row or element of the " + TypeName(l.operands[0]->type) +
               " matrix cannot be assigned to alone; assign the whole matrix";
      Error(e.loc, sWhy);
      return SetError(e);
    }
    if (lhs.HoldsSampler()) {
      Error(e.loc, "samplers cannot be assigned");
      return SetError(e);
    }
    MarkWritten(*e.operands[0]);
    e.type = lhs;
    if (e.sName == "=") {
      Convert(e.operands[1], lhs, "the assignment");
      return;
    }
    // Removes the final "=": "<<=" becomes "<<" and "+=" becomes "+".
    std::string op = e.sName.substr(0, e.sName.size() - 1);
    if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
      Error(e.loc,
            "the bitwise operator " + e.sName + " is not supported: the ARB profiles have no integer bit operations");
      return SetError(e);
    }
    Type common;
    const Type rhs = e.operands[1]->type;
    if (!lhs.IsNumeric() || !CommonType(lhs, rhs, common)) {
      Error(e.loc, "the operator " + e.sName + " cannot apply to " + TypeName(lhs) + " and " + TypeName(rhs));
      return SetError(e);
    }
    common.base = std::max(common.base, BaseType::INT);
    // GLSL's own operator will do when the result already has the left side's type. It will not
    // for %, which GLSL 1.20 reserves, for matrix *=, which is a matrix product in GLSL and
    // componentwise in Cg, or when the right side is wider: with an int i of 3, i *= 1.5 must
    // compute 4.5 and store 4, not 3 * 1.
    bool bDirect = op != "%" && !(op == "*" && lhs.IsMatrix()) && common == lhs;
    if (bDirect) {
      Convert(e.operands[1], lhs, "the assignment");
      return;
    }
    // Where GLSL's operator would differ, a = a op b computed the Cg way on
    // two stand-ins for the operands; the emitter makes it a function that
    // takes the left side once, as an inout argument.
    VarDecl& a = Synthetic("a", lhs);
    // Keeps the right side's own type, so that the operation is done in the common type and the
    // loss of precision, if any, comes at the end.
    VarDecl& b = Synthetic("b", rhs);
    auto bin = std::make_unique<Expr>();
    bin->kind = ExprKind::BINARY;
    bin->loc = e.loc;
    bin->sName = op;
    bin->operands.push_back(SyntheticName(a, e.loc));
    bin->operands.push_back(SyntheticName(b, e.loc));
    // Called directly, which bypasses the mark that CheckExpr sets; the next line makes up for it.
    CheckBinary(*bin);
    bin->bChecked = true;
    if (bin->type.IsError()) return SetError(e);
    // The result must fit back into the left side. A float4 += float3 computes a float3, which
    // does not convert to float4, and is an error.
    if (!Convert(bin, lhs, "the assignment")) return SetError(e);
    // The computed value becomes a third operand behind the two that were written, and the variant
    // tells the emitter to look for it.
    e.operands.push_back(std::move(bin));
    e.iVariant = VARIANT_COMPOUND;
  }

  // A variable of the compiler's own, for the expressions it builds.
  VarDecl& Synthetic(const std::string& sName, const Type& t) {
    // The unit owns the variable, because the tree that points to it outlives the checker. Through
    // the unique_ptr, the reference returned stays valid when a second variable is added to the
    // list.
    auto v = std::make_unique<VarDecl>();
    v->sName = sName;
    v->sGlslName = sName;
    v->type = t;
    v->storage = Storage::PARAMETER;
    m_unit.synthetic.push_back(std::move(v));
    return *m_unit.synthetic.back();
  }

  // The name is bound by hand and marked as checked: the variable is in no scope, so looking it up
  // would fail or find an unrelated variable of the program.
  static std::unique_ptr<Expr> SyntheticName(VarDecl& v, SourceLoc loc) {
    auto n = std::make_unique<Expr>();
    n->kind = ExprKind::NAME;
    n->loc = loc;
    n->sName = v.sName;
    n->pVar = &v;
    n->type = v.type;
    n->bLvalue = true;
    n->bChecked = true;
    return n;
  }

  void CheckConditional(Expr& e) {
    for (auto& o : e.operands) CheckExpr(o);
    const Type c = e.operands[0]->type, a = e.operands[1]->type, b = e.operands[2]->type;
    if (c.IsError() || a.IsError() || b.IsError()) return SetError(e);
    if (!c.IsNumeric() || c.IsMatrix()) {
      Error(e.operands[0]->loc, "the condition of ?: cannot be " + TypeName(c));
      return SetError(e);
    }
    if (c.IsScalar()) {
      Convert(e.operands[0], Type::Scalar(BaseType::BOOL), "the condition of ?:");
      // Equal types need no conversion, and this is the one way for structs and arrays to be
      // branches, as CommonType handles numbers alone.
      if (a == b) {
        e.type = a;
        if (a.HoldsSampler()) {
          Error(e.loc, "?: cannot choose between samplers");
          return SetError(e);
        }
        return;
      }
      Type common;
      if (!CommonType(a, b, common)) {
        Error(e.loc, "the branches of ?: have the types " + TypeName(a) + " and " + TypeName(b));
        return SetError(e);
      }
      Convert(e.operands[1], common, "the branch of ?:");
      Convert(e.operands[2], common, "the branch of ?:");
      e.type = common;
      return;
    }
    // A vector condition chooses component by component.
    Type common, shape;
    // Two steps: the branches agree on a type, then its shape is matched with the condition's. A
    // bool4 condition with the branches float3 and float gives first float3, then three components
    // for all. shape is used for its size; its base type is replaced below.
    if (!CommonType(a, b, common) || common.IsMatrix() || !CommonType(c, common, shape)) {
      Error(e.loc, "the branches of ?: with the condition " + TypeName(c) + " cannot be " + TypeName(a) + " and " +
                       TypeName(b));
      return SetError(e);
    }
    Type value = WithBase(shape, common.base);
    Convert(e.operands[0], WithBase(shape, BaseType::BOOL), "the condition of ?:");
    Convert(e.operands[1], value, "the branch of ?:");
    Convert(e.operands[2], value, "the branch of ?:");
    e.type = value;
    // In GLSL 1.20 the condition of ?: is a scalar, so the emitter has to write this form
    // differently.
    e.iVariant = VARIANT_SELECT;
  }

  // --- the standard library ------------------------------------------------

  bool ArgCount(Expr& e, size_t n) {
    // Reports a wrong count and marks the call as failed; callers can simply return on false. It
    // has to run before any operand is read by its index.
    if (e.operands.size() == n) return true;
    Error(e.loc, std::string(IntrinsicName(e.intrinsic)) + " takes " + std::to_string(n) + " argument" +
                     (n == 1 ? "" : "s") + ", not " + std::to_string(e.operands.size()));
    SetError(e);
    return false;
  }

  // The float shape that all the arguments take: scalars promote, vectors
  // truncate to the shortest.
  bool FloatShape(Expr& e, size_t first, size_t count, Type& out) {
    // Goes over the arguments twice, since the shortest vector is known only after all were seen.
    // lerp(float4, float3, float) gives float3: the first is cut and the last is spread.
    Type shape = Type::Scalar(BaseType::FLOAT);
    for (size_t i = first; i < first + count; ++i) {
      const Type& t = e.operands[i]->type;
      if (!t.IsNumeric() || t.IsMatrix()) {
        Error(e.operands[i]->loc, std::string(IntrinsicName(e.intrinsic)) + " cannot take " + TypeName(t));
        SetError(e);
        return false;
      }
      // A scalar does not limit the shape. The first vector replaces the initial scalar whatever
      // its length, and later ones replace it only if they are shorter.
      if (t.IsVector() && (shape.IsScalar() || t.iCols < shape.iCols)) shape = Type::Vector(BaseType::FLOAT, t.iCols);
    }
    for (size_t i = first; i < first + count; ++i)
      Convert(e.operands[i], shape, [&] { return std::string("an argument of ") + IntrinsicName(e.intrinsic); });
    out = shape;
    return true;
  }

  // Componentwise functions of matrices: every matrix argument of one shape,
  // the others scalars. The emitter applies the function row by row.
  bool MatrixShape(Expr& e, size_t count, Type& out) {
    // False leaves the arguments untouched and reports nothing, so CheckIntrinsic can go on to
    // FloatShape, which names the argument that does not fit.
    const Type* m = nullptr;
    for (size_t i = 0; i < count; ++i) {
      const Type& t = e.operands[i]->type;
      if (!t.IsMatrix()) continue;
      if (m && (m->iRows != t.iRows || m->iCols != t.iCols)) return false;
      m = &t;
    }
    if (!m) return false;
    Type shape = Type::Matrix(BaseType::FLOAT, m->iRows, m->iCols);
    for (size_t i = 0; i < count; ++i) {
      const Type& t = e.operands[i]->type;
      // A vector beside a matrix has no row-by-row meaning here. All arguments are tested before
      // the first one is converted.
      if (!t.IsMatrix() && !t.IsScalar()) return false;
    }
    for (size_t i = 0; i < count; ++i)
      Convert(e.operands[i], e.operands[i]->type.IsMatrix() ? shape : Type::Scalar(BaseType::FLOAT),
              [&] { return std::string("an argument of ") + IntrinsicName(e.intrinsic); });
    out = shape;
    e.iVariant = VARIANT_MATRIX_ROWS;
    return true;
  }

  // abs, sign, min, max and clamp of ints give ints.
  bool IntShape(Expr& e, Type& out) {
    Type shape = Type::Scalar(BaseType::INT);
    for (auto& a : e.operands) {
      const Type& t = a->type;
      // One argument that is not an int sends the whole call to the float form: min(2, 0.5) has to
      // be computed in float. min(int3, int2) stays here and gives an int2.
      if (!t.IsNumeric() || t.IsMatrix() || t.base != BaseType::INT) return false;
      if (t.IsVector() && (shape.IsScalar() || t.iCols < shape.iCols)) shape = Type::Vector(BaseType::INT, t.iCols);
    }
    for (auto& a : e.operands)
      Convert(a, shape, [&] { return std::string("an argument of ") + IntrinsicName(e.intrinsic); });
    out = shape;
    e.iVariant = VARIANT_INT_RESULT;
    return true;
  }

  static size_t Arity(Intrinsic id) {
    // The number of arguments of the componentwise functions. 0 means that the function is not one
    // of them and is treated on its own in CheckIntrinsic.
    switch (id) {
      case Intrinsic::ATAN2:
      case Intrinsic::FMOD:
      case Intrinsic::POW:
      case Intrinsic::STEP:
      case Intrinsic::MIN:
      case Intrinsic::MAX:
      case Intrinsic::LDEXP: return 2;
      case Intrinsic::LERP:
      case Intrinsic::CLAMP:
      case Intrinsic::SMOOTHSTEP: return 3;
      default: return IsFloatFamily(id) && id != Intrinsic::NORMALIZE ? 1 : 0;
    }
  }

  bool RequireLvalue(Expr& e, size_t i, const Type& t) {
    Expr& a = *e.operands[i];
    // The type has to match exactly, because the function writes into the argument and a converted
    // expression is no place to write to. t comes from the call's first argument, so FloatShape
    // must have run before.
    if (!a.bLvalue || a.type != t) {
      Error(a.loc, std::string("argument ") + std::to_string(i + 1) + " of " + IntrinsicName(e.intrinsic) +
                       " must be a modifiable " + TypeName(t));
      SetError(e);
      return false;
    }
    MarkWritten(a);
    return true;
  }

  void CheckIntrinsic(Expr& e) {
    Intrinsic id = e.intrinsic;
    const char* name = IntrinsicName(id);
    // Noted before the arguments are examined, so the call leaves its mark on the function even
    // when it turns out to be wrong.
    if (IsFragmentOnly(id)) MarkFragmentOnly(e.loc, name);
    if (IsTextureLookup(id)) return CheckTexture(e);
    Type t;
    size_t arity = Arity(id);
    bool bIntForm = id == Intrinsic::ABS || id == Intrinsic::SIGN || id == Intrinsic::MIN || id == Intrinsic::MAX ||
                    id == Intrinsic::CLAMP;
    // Tries the int form, then the matrix form, and ends with the float form. The first two change
    // nothing when they refuse, so the order is all that decides. With a wrong number of arguments
    // both are skipped and ArgCount reports it.
    if (arity > 0 && e.operands.size() == arity) {
      if (bIntForm && IntShape(e, t)) {
        e.type = t;
        return;
      }
      if (MatrixShape(e, arity, t)) {
        e.type = t;
        return;
      }
    }
    // The componentwise functions, and reflect and faceforward, which take
    // their arguments alike.
    if (id == Intrinsic::REFLECT) arity = 2;
    if (id == Intrinsic::FACEFORWARD) arity = 3;
    if (arity > 0 || id == Intrinsic::NORMALIZE) {
      if (id == Intrinsic::NORMALIZE) arity = 1;
      if (!ArgCount(e, arity) || !FloatShape(e, 0, arity, t)) return;
      e.type = t;
      return;
    }
    switch (id) {
      case Intrinsic::REFRACT:
        // The third argument goes through FloatShape for its test that it is a number and no
        // matrix, with e.type as a place for the unused shape. It is then reduced to a scalar, and
        // e.type gets its real value.
        if (!ArgCount(e, 3) || !FloatShape(e, 0, 2, t) || !FloatShape(e, 2, 1, e.type)) return;
        Convert(e.operands[2], Type::Scalar(BaseType::FLOAT), "the ratio of refract");
        e.type = t;
        return;
      case Intrinsic::DOT:
      case Intrinsic::DISTANCE: {
        if (!ArgCount(e, 2)) return;
        // The types are copied before FloatShape turns the arguments into floats; IntResult needs
        // to know whether both were ints.
        const Type a = e.operands[0]->type, b = e.operands[1]->type;
        if (!FloatShape(e, 0, 2, t)) return;
        e.type = Type::Scalar(BaseType::FLOAT);
        if (id == Intrinsic::DOT) IntResult(e, a, b);
        return;
      }
      case Intrinsic::LENGTH:
        if (!ArgCount(e, 1) || !FloatShape(e, 0, 1, t)) return;
        e.type = Type::Scalar(BaseType::FLOAT);
        return;
      case Intrinsic::CROSS:
        if (!ArgCount(e, 2)) return;
        for (int i = 0; i < 2; ++i)
          if (!Convert(e.operands[i], Type::Vector(BaseType::FLOAT, 3), "an argument of cross")) return SetError(e);
        e.type = Type::Vector(BaseType::FLOAT, 3);
        return;
      case Intrinsic::MUL: return CheckMul(e);
      case Intrinsic::TRANSPOSE:
      case Intrinsic::DETERMINANT: {
        if (!ArgCount(e, 1)) return;
        const Type& m = e.operands[0]->type;
        if (!m.IsMatrix() || (id == Intrinsic::DETERMINANT && m.iRows != m.iCols)) {
          Error(e.operands[0]->loc, std::string(name) + " cannot take " + TypeName(m));
          return SetError(e);
        }
        // After this call the operand is a wrapper, while m still refers to the type of the matrix
        // inside it. Its rows and columns are therefore valid for the result below.
        Convert(e.operands[0], WithBase(m, BaseType::FLOAT), [&] { return std::string("the argument of ") + name; });
        e.type = id == Intrinsic::TRANSPOSE ? Type::Matrix(BaseType::FLOAT, m.iCols, m.iRows)
                                            : Type::Scalar(BaseType::FLOAT);
        return;
      }
      case Intrinsic::ANY:
      case Intrinsic::ALL: {
        if (!ArgCount(e, 1)) return;
        const Type& a = e.operands[0]->type;
        if (!a.IsNumeric() || a.IsMatrix()) {
          Error(e.operands[0]->loc, std::string(name) + " cannot take " + TypeName(a));
          return SetError(e);
        }
        Convert(e.operands[0], WithBase(a, BaseType::BOOL), [&] { return std::string("the argument of ") + name; });
        e.type = Type::Scalar(BaseType::BOOL);
        return;
      }
      case Intrinsic::LIT:
        if (!ArgCount(e, 3)) return;
        for (auto& a : e.operands)
          if (!Convert(a, Type::Scalar(BaseType::FLOAT), "an argument of lit")) return SetError(e);
        e.type = Type::Vector(BaseType::FLOAT, 4);
        return;
      case Intrinsic::SINCOS:
        // The conditions run from left to right: the angle fixes the shape t, and both outputs
        // must be variables of exactly that type.
        if (!ArgCount(e, 3) || !FloatShape(e, 0, 1, t) || !RequireLvalue(e, 1, t) || !RequireLvalue(e, 2, t)) return;
        e.type = Type::Void();
        return;
      case Intrinsic::MODF:
      case Intrinsic::FREXP:
        if (!ArgCount(e, 2) || !FloatShape(e, 0, 1, t) || !RequireLvalue(e, 1, t)) return;
        e.type = t;
        return;
      case Intrinsic::CLIP:
        if (!ArgCount(e, 1) || !FloatShape(e, 0, 1, t)) return;
        // clip ends the fragment for negative values, so the function counts as one that discards.
        if (m_pFunction) m_pFunction->bUsesDiscard = true;
        e.type = Type::Void();
        return;
      case Intrinsic::ISNAN:
      case Intrinsic::ISINF:
      case Intrinsic::ISFINITE:
        if (!ArgCount(e, 1) || !FloatShape(e, 0, 1, t)) return;
        e.type = WithBase(t, BaseType::BOOL);
        return;
      case Intrinsic::NOISE:
        if (!ArgCount(e, 1) || !FloatShape(e, 0, 1, t)) return;
        if (t.iCols > 3) {
          Error(e.operands[0]->loc, "noise takes a float, float2 or float3, not " + TypeName(t));
          return SetError(e);
        }
        e.type = Type::Scalar(BaseType::FLOAT);
        return;
      default: break;
    }
    Error(e.loc, std::string("the function ") + name + " is not supported");
    SetError(e);
  }

  // mul and dot of ints give ints: computed in float, exact below 2^24.
  void IntResult(Expr& e, const Type& a, const Type& b) {
    // One float argument is enough to keep the float result. WithBase keeps the shape, so a matrix
    // product of ints becomes an int matrix.
    if (e.type.IsError() || a.base != BaseType::INT || b.base != BaseType::INT) return;
    e.type = WithBase(e.type, BaseType::INT);
    e.iVariant = VARIANT_INT_RESULT;
  }

  void CheckMul(Expr& e) {
    // Reads the types before CheckMulShapes converts the operands to float. The test of the count
    // only protects the indexing; the message about it comes from ArgCount.
    const Type a = e.operands.size() == 2 ? e.operands[0]->type : Type::Error();
    const Type b = e.operands.size() == 2 ? e.operands[1]->type : Type::Error();
    CheckMulShapes(e);
    IntResult(e, a, b);
  }

  void CheckMulShapes(Expr& e) {
    if (!ArgCount(e, 2)) return;
    const Type a = e.operands[0]->type, b = e.operands[1]->type;
    if (!a.IsNumeric() || !b.IsNumeric()) {
      Error(e.loc, "mul cannot take " + TypeName(a) + " and " + TypeName(b));
      return SetError(e);
    }
    if (a.IsMatrix() && b.IsMatrix()) {
      // The inner sizes must match: float2x3 by float3x4 gives float2x4.
      if (a.iCols != b.iRows) {
        Error(e.loc, "mul cannot multiply " + TypeName(a) + " by " + TypeName(b));
        return SetError(e);
      }
      Convert(e.operands[0], WithBase(a, BaseType::FLOAT), "the first argument of mul");
      Convert(e.operands[1], WithBase(b, BaseType::FLOAT), "the second argument of mul");
      e.type = Type::Matrix(BaseType::FLOAT, a.iRows, b.iCols);
      return;
    }
    if (a.IsMatrix()) {
      // To the right of the matrix the vector is a column: float3x4 times a float4 gives a float3,
      // one component per row. A longer vector is cut to the number of columns.
      if (!Convert(e.operands[1], Type::Vector(BaseType::FLOAT, a.iCols), "the vector of mul")) return SetError(e);
      Convert(e.operands[0], WithBase(a, BaseType::FLOAT), "the matrix of mul");
      e.type = Type::Vector(BaseType::FLOAT, a.iRows);
      return;
    }
    if (b.IsMatrix()) {
      // To the left of the matrix the vector is a row: a float3 times float3x4 gives a float4, one
      // component per column.
      if (!Convert(e.operands[0], Type::Vector(BaseType::FLOAT, b.iRows), "the vector of mul")) return SetError(e);
      Convert(e.operands[1], WithBase(b, BaseType::FLOAT), "the matrix of mul");
      e.type = Type::Vector(BaseType::FLOAT, b.iCols);
      return;
    }
    // Two vectors: their dot product; two scalars: their product.
    Type t;
    // FloatShape also covers a vector with a scalar, which is spread first, so mul(float3, float)
    // is a dot product too.
    if (!FloatShape(e, 0, 2, t)) return;
    e.type = Type::Scalar(BaseType::FLOAT);
  }

  // Decides which form of lookup a call is from the number of arguments and the size of the
  // coordinate, converts the arguments to it, and records the form as flags in iVariant that can
  // be combined.
  void CheckTexture(Expr& e) {
    Intrinsic id = e.intrinsic;
    const char* name = IntrinsicName(id);
    int dims = TextureDims(id);
    TexForm form = TextureForm(id);
    // Indexed by the value of TextureDims: 1 to 3 are the dimensions, 4 is a cube map and 5 a
    // rectangle texture.
    static const BaseType samplers[] = {BaseType::ERROR,     BaseType::SAMPLER1D,   BaseType::SAMPLER2D,
                                        BaseType::SAMPLER3D, BaseType::SAMPLERCUBE, BaseType::SAMPLERRECT};
    // (s, c), then a texel offset for all but cube maps; plain lookups may
    // take the derivatives (s, c, dx, dy) before the offset.
    size_t nArgs = e.operands.size();
    bool bOffsets = dims != 4;
    bool bDerivatives = form == TexForm::PLAIN;
    bool bCountOk = nArgs == 2 || (bOffsets && nArgs == 3) || (bDerivatives && nArgs == 4) ||
                    (bDerivatives && bOffsets && nArgs == 5);
    if (!bCountOk) {
      std::string counts = bDerivatives ? (bOffsets ? "2, 3, 4 or 5" : "2 or 4") : (bOffsets ? "2 or 3" : "2");
      Error(e.loc, std::string(name) + " takes " + counts + " arguments, not " + std::to_string(nArgs));
      return SetError(e);
    }
    // The count alone shows the form, because derivatives come in pairs: an odd number of
    // arguments means that the last one is an offset.
    bool bHasOffset = nArgs == 3 || nArgs == 5;
    const Type& s = e.operands[0]->type;
    if (s.IsSampler() && s.base == BaseType::SAMPLER) {
      // The untyped sampler takes the kind of its lookups.
      int cls = SamplerClassOf(*e.operands[0]);
      // Only noted here. A later call may still join this class with a typed sampler, so Run
      // compares the kinds once all bodies are done.
      if (cls >= 0) m_kindUses.push_back({cls, samplers[dims], e.loc});
    } else if (!s.IsSampler() || s.base != samplers[dims]) {
      Error(e.operands[0]->loc, std::string(name) + " needs a " + TypeName(Type::Scalar(samplers[dims])) +
                                    " as its first argument, not " + TypeName(s));
      return SetError(e);
    }
    int n = dims == 4 ? 3 : dims == 5 ? 2 : dims;  // coordinate components
    // A fetch addresses texels by integers and has no shadow or derivative form, so it is finished
    // here, before the float coordinate rules.
    if (form == TexForm::FETCH) {
      if (!Convert(e.operands[1], Type::Vector(BaseType::INT, 4),
                   [&] { return std::string("the coordinate of ") + name; }))
        return SetError(e);
      if (nArgs == 3) {
        if (!Convert(e.operands[2], n == 1 ? Type::Scalar(BaseType::INT) : Type::Vector(BaseType::INT, n),
                     [&] { return std::string("the texel offset of ") + name; }))
          return SetError(e);
        e.iVariant |= VARIANT_TEX_OFFSET;
      }
      e.type = Type::Vector(BaseType::FLOAT, 4);
      return;
    }
    bool bShadowAllowed = dims == 1 || dims == 2 || dims == 5;
    // A depth comparison takes one component more than the plain lookup: tex2D has a float2
    // coordinate, or a float3 to compare.
    int plain = n, shadow = n + 1;
    if (form == TexForm::PROJ) {
      // A projective lookup adds the divisor: 3 components for 2D, or 4 with a depth, and 2 or 3
      // for 1D. 3D and cube maps use 4 and have no room left for a depth.
      plain = dims >= 3 && dims <= 4 ? 4 : n + 1;
      shadow = n + 2;
    } else if (form == TexForm::BIAS || form == TexForm::LOD) {
      // The bias or level travels in the fourth component, so the coordinate is a float4 for every
      // kind of texture.
      plain = 4;
      bShadowAllowed = false;
    }
    if (form == TexForm::PROJ && (dims == 3 || dims == 4)) bShadowAllowed = false;
    const Type& c = e.operands[1]->type;
    if (!c.IsNumeric() || c.IsMatrix()) {
      Error(e.operands[1]->loc, std::string(name) + " cannot take the coordinate " + TypeName(c));
      return SetError(e);
    }
    int k = c.Components();
    bool bShadow = false;
    int size = plain;
    // The size of the coordinate selects the lookup. For tex2D, a float2 is plain, a float3
    // compares with a depth, a float4 is cut to a float2, and a float is refused. For tex3D, which
    // has no comparison, a float4 is cut to a float3.
    if (k == plain) {
      size = plain;
    } else if (bShadowAllowed && k == shadow) {
      size = shadow;
      bShadow = true;
    } else if (k > plain && !(bShadowAllowed && k < shadow)) {
      size = plain;
    } else if (!(k == 1 && plain == 1)) {
      Error(e.operands[1]->loc,
            std::string(name) + " needs a float" + std::to_string(plain) + " coordinate" +
                (bShadowAllowed ? " (float" + std::to_string(shadow) + " to compare with a depth)" : "") + ", not " +
                TypeName(c));
      return SetError(e);
    }
    Convert(e.operands[1], size == 1 ? Type::Scalar(BaseType::FLOAT) : Type::Vector(BaseType::FLOAT, size),
            [&] { return std::string("the coordinate of ") + name; });
    if (bHasOffset) {
      std::unique_ptr<Expr>& off = e.operands.back();
      Type it = n == 1 ? Type::Scalar(BaseType::INT) : Type::Vector(BaseType::INT, n);
      // A float offset is refused although Convert would accept it. Convert reports its own
      // failures, so the message below is given for the float case alone.
      if (off->type.base == BaseType::FLOAT ||
          !Convert(off, it, [&] { return std::string("the texel offset of ") + name; })) {
        if (off->type.base == BaseType::FLOAT)
          Error(off->loc,
                std::string(name) + " needs an " + TypeName(it) + " texel offset, not " + TypeName(off->type));
        return SetError(e);
      }
      e.iVariant |= VARIANT_TEX_OFFSET;
    }
    if (nArgs >= 4) {
      Type d = n == 1 ? Type::Scalar(BaseType::FLOAT) : Type::Vector(BaseType::FLOAT, n);
      if (!Convert(e.operands[2], d, [&] { return std::string("the x derivative of ") + name; }) ||
          !Convert(e.operands[3], d, [&] { return std::string("the y derivative of ") + name; }))
        return SetError(e);
      e.iVariant |= VARIANT_TEX_DERIVATIVES;
    }
    int cls = SamplerClassOf(*e.operands[0]);
    if (cls >= 0) {
      // Stored at the present root; if the class is joined with another later, Unite carries the
      // use over. The first location of each sort is kept, for the message in Run.
      int root = m_info.Find(cls);
      SourceLoc& use = bShadow ? m_info.shadowUse[root] : m_info.plainUse[root];
      if (use.iLine == 0) use = e.loc;
    }
    if (bShadow) e.iVariant |= VARIANT_TEX_SHADOW;
    e.type = Type::Vector(BaseType::FLOAT, 4);
  }

  TranslationUnit& m_unit;
  Diagnostics& m_diags;
  SemanticInfo& m_info;
  // The first scope holds the globals and the last is the innermost one; entries point to
  // declarations that the tree owns.
  std::vector<std::unordered_map<std::string, VarDecl*>> m_scopes;
  // One entry per signature under each name: the declaration that came first.
  std::unordered_map<std::string, std::vector<FunctionDecl*>> m_functions;
  std::unordered_map<FunctionDecl*, FunctionDecl*> m_linked;
  FunctionDecl* m_pFunction = nullptr;
  // Both counters are 0 outside loops and switches, which is how break and continue find out that
  // they are misplaced.
  int m_iLoops = 0;
  int m_iSwitches = 0;
  // The lookups of untyped samplers, resolved once every call has joined
  // the classes of samplers.
  struct KindUse {
    // The class at the time of the lookup. It may have stopped being a root since, so it must go
    // through Find before use.
    int iClass;
    BaseType kind;
    SourceLoc loc;
  };
  std::vector<KindUse> m_kindUses;
};

// Components of a constant in row-major order, resized to a type.
std::vector<double> Reshape(const std::vector<double>& v, const Type& from, const Type& to) {
  std::vector<double> out;
  // The step from row to row is the source's number of columns: cutting a 4x4 matrix to 3x3 takes
  // the element (1, 0) from v[4], not v[3].
  auto at = [&](int r, int c) { return from.IsMatrix() ? v[r * from.iCols + c] : v[c]; };
  if (from.IsScalar()) {
    // A scalar fills every component, for vectors and matrices alike.
    out.assign(to.Components(), v[0]);
  } else if (to.IsMatrix()) {
    for (int r = 0; r < to.iRows; ++r)
      for (int c = 0; c < to.iCols; ++c) out.push_back(at(r, c));
  } else {
    for (int c = 0; c < to.iCols; ++c) out.push_back(v[c]);
  }
  if (to.base == BaseType::BOOL)
    for (double& d : out) d = d != 0 ? 1 : 0;
  if (to.base == BaseType::INT)
    for (double& d : out) d = static_cast<double>(static_cast<int64_t>(d));
  return out;
}

}  // namespace

// Folds an expression that the checker has typed into its components, all held as doubles. False
// means that it is not a constant this function can compute; out may then hold part of a result
// and must not be used.
bool EvaluateConstant(const Expr& e, std::vector<double>& out) {
  out.clear();
  if (e.type.IsError()) return false;
  if (e.type.IsArray()) {
    // An initializer list or constructor of an array: its elements in order.
    if (e.kind == ExprKind::NAME) {
      // A name is constant if it is const, has an initial value and is not a uniform, as the
      // application can set a uniform to something else. The value is found by folding the initial
      // value, again through other constants if needed.
      if (!e.pVar || !e.pVar->bConst || e.pVar->bUniform || !e.pVar->init) return false;
      return EvaluateConstant(*e.pVar->init, out);
    }
    if (e.kind != ExprKind::INIT_LIST && e.kind != ExprKind::CONSTRUCT) return false;
    for (const auto& a : e.operands) {
      std::vector<double> v;
      if (!EvaluateConstant(*a, v)) return false;
      // Elements are appended one after another, so a float2[2] of (1, 2) and (3, 4) gives 1, 2,
      // 3, 4.
      out.insert(out.end(), v.begin(), v.end());
    }
    return true;
  }
  if (!e.type.IsNumeric()) return false;
  switch (e.kind) {
    case ExprKind::INT_LITERAL: out.push_back(static_cast<double>(e.iValue)); return true;
    case ExprKind::FLOAT_LITERAL: out.push_back(e.dValue); return true;
    case ExprKind::BOOL_LITERAL: out.push_back(e.bValue ? 1 : 0); return true;
    case ExprKind::NAME:
      if (!e.pVar || !e.pVar->bConst || e.pVar->bUniform || !e.pVar->init) return false;
      return EvaluateConstant(*e.pVar->init, out);
    case ExprKind::CONVERT:
    case ExprKind::CAST: {
      std::vector<double> v;
      if (!EvaluateConstant(*e.operands[0], v)) return false;
      out = Reshape(v, e.operands[0]->type, e.type);
      return true;
    }
    case ExprKind::CONSTRUCT: {
      // One argument of several components is a conversion, which may cut it: float2 of a constant
      // float3 keeps the first two.
      if (e.operands.size() == 1 && e.operands[0]->type.Components() != 1) {
        std::vector<double> v;
        if (!EvaluateConstant(*e.operands[0], v)) return false;
        out = Reshape(v, e.operands[0]->type, e.type);
        return true;
      }
      for (const auto& a : e.operands) {
        std::vector<double> v;
        if (!EvaluateConstant(*a, v)) return false;
        out.insert(out.end(), v.begin(), v.end());
      }
      // A single scalar fills the type: float3(1) gives 1, 1, 1. The size is then compared as a
      // last check on the gathered components.
      if (out.size() == 1) out.assign(e.type.Components(), out[0]);
      return static_cast<int>(out.size()) == e.type.Components();
    }
    case ExprKind::UNARY: {
      if (e.sName != "-" && e.sName != "+") return false;
      if (!EvaluateConstant(*e.operands[0], out)) return false;
      if (e.sName == "-")
        for (double& d : out) d = -d;
      return true;
    }
    case ExprKind::BINARY: {
      std::vector<double> a, b;
      const std::string& op = e.sName;
      // Four operators are folded, component by component; others, such as % and the comparisons,
      // make the expression not constant. The checker has converted both sides to a common type,
      // so their sizes agree.
      if ((op != "+" && op != "-" && op != "*" && op != "/") || !EvaluateConstant(*e.operands[0], a) ||
          !EvaluateConstant(*e.operands[1], b) || a.size() != b.size())
        return false;
      for (size_t i = 0; i < a.size(); ++i) {
        // A division by zero gives 0 here, which also keeps an infinite value from reaching the
        // cast to int below.
        double r = op == "+"   ? a[i] + b[i]
                   : op == "-" ? a[i] - b[i]
                   : op == "*" ? a[i] * b[i]
                               : (b[i] == 0 ? 0 : a[i] / b[i]);
        // Ints are computed as doubles and cut back after each operation: 7 / 2 gives 3.5 and then
        // 3.
        if (e.type.base == BaseType::INT) r = static_cast<double>(static_cast<int64_t>(r));
        out.push_back(r);
      }
      return true;
    }
    default: return false;
  }
}

// Annotates unit in place, fills info with the sampler classes and adds messages to diags. The
// result is false when diags holds errors at the end.
bool Check(TranslationUnit& unit, const std::string& sEntry, Diagnostics& diags, SemanticInfo& info) {
  Checker c(unit, diags, info);
  return c.Run(sEntry);
}

}  // namespace cg
