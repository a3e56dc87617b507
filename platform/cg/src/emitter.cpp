/*
 * Turns the checked tree of one Cg program into a GLSL 1.20 shader, with the lists of its
 * parameters, vertex attributes and files. Names are given first, then a walk over the calls
 * orders the reachable functions, and structs, uniforms, globals, functions and main are written
 * into separate texts. Expressions come back as strings, and making them adds helpers, prototypes,
 * array wrappers and extensions as a side effect, so the texts are joined at the very end.
 * Matrices are held transposed, a Cg row as a GLSL column; indexing, products and constructors all
 * rest on that.
 */
#include "emitter.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "intrinsics.h"

namespace cg {

namespace {

// Units run from 0 to 15. AddParameters rejects a number beyond them, and AssignTextureUnits
// reports when the free ones run out.
constexpr int MAX_TEXTURE_UNITS = 16;

// Nine significant digits bring a 32-bit float back unchanged. GLSL would read a bare 1 as an int,
// so a text without a point or an exponent gets ".0": 1 becomes 1.0, while 0.5 and 1e+20 stay as
// they are. The n in the search keeps inf and nan from getting the suffix.
std::string FloatLiteral(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", d);
  std::string s = buf;
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// Bases other than BOOL and INT are named as floats, so (BOOL, 3) gives bvec3, (INT, 1) gives int
// and the rest give float or vecN. A size of 1 needs its own case because GLSL has no vec1.
std::string VecName(BaseType b, int n) {
  const char* prefix = b == BaseType::BOOL ? "b" : b == BaseType::INT ? "i" : "";
  if (n == 1) return b == BaseType::BOOL ? "bool" : b == BaseType::INT ? "int" : "float";
  return std::string(prefix) + "vec" + std::to_string(n);
}

// A vertex or fragment binding semantic split into its name and index:
// TEXCOORD3 -> ("TEXCOORD", 3); COLOR -> ("COLOR", 0).
void SplitSemantic(const std::string& s, std::string& sName, int& iIndex) {
  // The scan goes backwards from the end, so digits inside the name stay part of it. The cast
  // keeps a negative char from reaching isdigit, which is undefined for such values.
  size_t end = s.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
  sName = s.substr(0, end);
  // One or two digits are read as the index and no digits mean 0. Three or more give 99, which
  // fails the index limits in the binding functions, so TEXCOORD123 is not mistaken for a low
  // coordinate.
  iIndex = end < s.size() && s.size() - end <= 2 ? std::atoi(s.c_str() + end) : (end < s.size() ? 99 : 0);
}

// A built-in that a semantic binds to: its GLSL expression and type.
struct Binding {
  // Read from for an input, assigned to for an output. The type beside it tells FromBuiltin and
  // ToBuiltin how many components to cut off or fill in.
  std::string sExpr;
  Type type;
};

// One object serves one run: the helper tables and texts are added to and never reset, and Run
// moves the results out at the end. The unit, the files and the diagnostics are held by reference
// and must outlive it.
class Emitter {
 public:
  Emitter(const TranslationUnit& unit, const SemanticInfo& info, Stage stage, const FileTable& files,
          Diagnostics& diags)
      : m_unit(unit), m_info(info), m_stage(stage), m_files(files), m_diags(diags) {}

  // Fills out only after the last error test, so a false return leaves it untouched. Naming has to
  // come first because types, calls and variables are written by the names stored in the tree, and
  // Reach has to precede the globals and functions because both loop over m_order.
  bool Run(const std::string& sEntry, CompiledProgram& out) {
    const FunctionDecl* entry = nullptr;
    for (const auto& f : m_unit.functions) {
      // Declarations without a body are passed over, so a prototype and its definition do not
      // count as two entry functions.
      if (f->sName != sEntry || !f->body) continue;
      if (entry) {
        Error(f->loc, "the entry function \"" + sEntry + "\" is defined more than once");
        return false;
      }
      entry = f.get();
    }
    if (!entry) {
      SourceLoc loc;
      loc.iLine = 1;
      Error(loc, "the entry function \"" + sEntry + "\" is not defined");
      return false;
    }
    m_entry = entry;
    NameEverything();
    if (!Reach(entry)) return false;
    // EmitMain writes the initial values of globals as assignments, and the functions called there
    // need definitions even if the entry never calls them. Those already visited from the entry
    // return at once.
    for (FunctionDecl* f : m_unit.initCallees)
      if (!Reach(f)) return false;
    if (m_stage == Stage::VERTEX) {
      // Only functions in m_order are judged, so one that uses a fragment-only feature does no
      // harm in a vertex program that never reaches it.
      for (const FunctionDecl* f : m_order) {
        if (f->fragmentOnlyLoc.iLine > 0) {
          Error(f->fragmentOnlyLoc, f->sFragmentOnly + " is only available in fragment programs");
          return false;
        }
      }
    }
    EmitStructs();
    CollectUniforms();
    // Errors in parameters and texture units end the run here, before function text is made.
    if (m_diags.HasErrors()) return false;
    EmitGlobals();
    for (const FunctionDecl* f : m_order) EmitFunction(*f);
    EmitMain();
    if (m_diags.HasErrors()) return false;

    // The version line has to come first and the extensions before other code. Helpers precede the
    // functions that call them and need no prototypes; user functions and built ones have
    // prototypes, so their order is free. Joining waits until now because EmitMain can still add
    // attributes to m_uniforms, and expressions can still add extensions and wrapper structs.
    std::string s = "#version 120\n";
    for (const std::string& e : m_extensions) s += "#extension " + e + " : require\n";
    s += m_structs + m_uniforms + m_globals + m_helpers + m_prototypes + m_functions + m_callHelpers + m_main;
    out.stage = m_stage;
    out.sGlsl = std::move(s);
    out.params = std::move(m_params);
    out.attributes = std::move(m_attributes);
    out.fileNames = m_files.names;
    return true;
  }

 private:
  void Error(SourceLoc loc, const std::string& s) { m_diags.Error(loc, s); }

  // --- names ---------------------------------------------------------------

  void NameEverything() {
    // The names are written into the tree itself, past its const, since later steps read them from
    // the declarations. The prefixes (s_, u_, c_, g_, l_, and f_ for fields) keep program names
    // apart from GLSL keywords and built-ins and from each other.
    std::set<std::string> structNames;
    for (const auto& s : m_unit.structs) const_cast<StructDecl&>(*s).sGlslName = Unique("s_" + s->sName, structNames);
    std::map<std::string, int> overloads;
    for (const auto& f : m_unit.functions) {
      FunctionDecl& fd = const_cast<FunctionDecl&>(*f);
      // The number counts the bodies seen under one Cg name, so two overloads of f become u_f_0
      // and u_f_1. GLSL then never has to resolve an overload by itself, which matters because
      // different Cg types can share one GLSL type.
      if (fd.body) fd.sGlslName = "u_" + fd.sName + "_" + std::to_string(overloads[fd.sName]++);
    }
    std::set<std::string> used;
    for (const auto& g : m_unit.globals) {
      VarDecl& v = const_cast<VarDecl&>(*g);
      std::string base = (v.bUniform ? "c_" : "g_") + v.sName;
      v.sGlslName = Unique(base, used);
      // A uniform that the program writes: its copy is a global of its own
      // (samplers name the uniform that they are set to instead).
      if (v.bUniform && v.bWritten && !v.pAlias) {
        // Expressions use sGlslName and so reach the copy; the declaration and the parameter list
        // go through UniformName and so keep the uniform. EmitGlobals declares the copy and
        // EmitMain fills it before other code runs.
        v.sUniformName = v.sGlslName;
        v.sGlslName = Unique("g_" + v.sName, used);
      }
    }
    for (const auto& f : m_unit.functions) {
      // Static locals become globals, so they take part in the same set of used names; the
      // function's name in the middle keeps equal locals of two functions readable.
      for (VarDecl* v : f->staticLocals) v->sGlslName = Unique("g_" + f->sName + "_" + v->sName, used);
      for (const auto& p : f->params) {
        VarDecl& v = const_cast<VarDecl&>(*p);
        // These leave the function's signature and become global uniforms, so their names must be
        // unique across the program. The other parameters live in their function's scope and need
        // just the prefix.
        if (f.get() == m_entry && IsUniformParam(v)) {
          v.sGlslName = Unique("c_" + v.sName, used);
          // Written: the entry works on a local copy.
          if (v.bWritten) {
            // The copy is a local of the entry, declared by EmitFunction at the top of its body,
            // because GLSL does not let a shader write a uniform.
            v.sUniformName = v.sGlslName;
            v.sGlslName = "l_" + v.sName;
          }
        } else {
          v.sGlslName = "l_" + v.sName;
        }
      }
    }
  }

  // Tries the base itself, then _1, _2 and so on, and records the result. With g_x and g_x_1
  // taken, a further g_x becomes g_x_2.
  static std::string Unique(const std::string& base, std::set<std::string>& used) {
    std::string s = base;
    for (int i = 1; used.count(s); ++i) s = base + "_" + std::to_string(i);
    used.insert(s);
    return s;
  }

  // A parameter that holds a sampler counts even without the uniform keyword: GLSL samplers get
  // their value from outside, through uniforms. The signature, the parameter list and the call in
  // main all test this function and must agree on it, or arguments and parameters would no longer
  // match.
  static bool IsUniformParam(const VarDecl& p) { return p.bUniform || p.type.HoldsSampler(); }

  // The GLSL uniform of a uniform variable or parameter.
  static const std::string& UniformName(const VarDecl& v) {
    // An empty sUniformName means that the variable has no writable copy and its own name is the
    // uniform's.
    return v.sUniformName.empty() ? v.sGlslName : v.sUniformName;
  }

  // Depth-first through the calls; a function comes after its callees.
  bool Reach(const FunctionDecl* f) {
    // 0 is unseen, 1 in progress, 2 finished. The reference is held across the recursive calls
    // that insert more entries; an unordered_map keeps references to its elements valid when it
    // grows, so a container that moves its elements would break this.
    int& state = m_visit[f];
    if (state == 2) return true;
    if (state == 1) return false;
    state = 1;
    for (size_t i = 0; i < f->callees.size(); ++i) {
      const FunctionDecl* c = f->callees[i];
      // A callee still in progress is on the current path of calls, so the program recurses, which
      // GLSL forbids. The error is placed at the call that closes the circle.
      if (m_visit[c] == 1) {
        Error(f->calleeLocs[i], "recursive call of \"" + c->sName + "\"");
        return false;
      }
      if (!Reach(c)) return false;
    }
    state = 2;
    // Appended after the callees, so m_order lists them first. A function called from several
    // places is added once, thanks to state 2.
    m_order.push_back(f);
    return true;
  }

  // --- types ---------------------------------------------------------------

  std::string SamplerName(BaseType b, bool bShadow) {
    // Naming a rectangle sampler also requests its extension. 3D and cube samplers have no shadow
    // form in GLSL 1.20, so the flag makes no difference to them.
    switch (b) {
      case BaseType::SAMPLER1D: return bShadow ? "sampler1DShadow" : "sampler1D";
      case BaseType::SAMPLER2D: return bShadow ? "sampler2DShadow" : "sampler2D";
      case BaseType::SAMPLER3D: return "sampler3D";
      case BaseType::SAMPLERCUBE: return "samplerCube";
      case BaseType::SAMPLERRECT:
        m_extensions.insert("GL_ARB_texture_rectangle");
        return bShadow ? "sampler2DRectShadow" : "sampler2DRect";
      default: return "void";
    }
  }

  // The GLSL type without array brackets; iSamplerClass tells shadow samplers.
  std::string GlslType(const Type& t, int iSamplerClass = -1) {
    // The brackets are left to the caller, which adds ArraySuffix. For float x[2][3] the element
    // is itself an array, so the result is the wrapper struct that holds float e[3], and the
    // declaration reads as two of those structs.
    if (t.IsArray()) return t.pElement->IsArray() ? ArrayWrapper(*t.pElement) : GlslType(*t.pElement, iSamplerClass);
    if (t.IsStruct()) return t.pStruct->sGlslName;
    if (t.IsSampler())
      return SamplerName(t.base == BaseType::SAMPLER ? m_info.Kind(iSamplerClass) : t.base,
                         m_info.IsShadow(iSamplerClass));
    if (t.IsVoid()) return "void";
    // Matrices of every base type are held as float matrices; those of one
    // row or one column as float vectors (a float for float1x1).
    if (IsThin(t)) return VecName(BaseType::FLOAT, t.iRows * t.iCols);
    // GLSL names a matrix by columns and then rows, and a GLSL column holds a Cg row. A float3x4
    // therefore becomes mat3x4: three columns of four numbers, one for each Cg row.
    if (t.IsMatrix())
      return t.iRows == t.iCols ? "mat" + std::to_string(t.iRows)
                                : "mat" + std::to_string(t.iRows) + "x" + std::to_string(t.iCols);
    return VecName(t.base, t.iCols);
  }

  // The float vector that holds a thin matrix (a float for float1x1).
  static Type HeldVector(const Type& t) {
    // Rows times columns is simply the longer side here, so float1x3 and float3x1 both give a
    // float3. Operators and intrinsics on such a vector then work element by element.
    const int n = t.iRows * t.iCols;
    return n == 1 ? Type::Scalar(BaseType::FLOAT) : Type::Vector(BaseType::FLOAT, n);
  }

  // Element (r, c) of a matrix value s as it is held: a float.
  static std::string ElementOf(const std::string& s, const Type& t, int r, int c) {
    if (t.IsScalar() || (IsThin(t) && t.iRows * t.iCols == 1)) return s;
    // A vector stands for one row (r is 0) or one column (c is 0), so the larger of the two
    // indices is the one that counts.
    if (t.IsVector()) return s + "[" + std::to_string(r > c ? r : c) + "]";
    if (t.iRows == 1) return s + "[" + std::to_string(c) + "]";
    if (t.iCols == 1) return s + "[" + std::to_string(r) + "]";
    // The first GLSL index picks a column, which holds Cg row r, so the Cg order of indices can be
    // kept.
    return s + "[" + std::to_string(r) + "][" + std::to_string(c) + "]";
  }

  // A number of base type from, as the float that a matrix of base type to
  // holds: ints truncated, bools 0 or 1.
  static std::string HeldElement(const std::string& s, BaseType from, BaseType to) {
    // The result is a float in each case, because matrices hold floats whatever their base type.
    // Converting 2.7 gives 2.0 for INT and 1.0 for BOOL, and 0.0 gives 0.0 for both.
    if (to == BaseType::BOOL) return from == BaseType::BOOL ? "float(" + s + ")" : "float(" + s + " != 0.0)";
    if (to == BaseType::INT && from == BaseType::FLOAT) return "float(int(" + s + "))";
    return from == BaseType::FLOAT ? s : "float(" + s + ")";
  }

  static std::string ArraySuffix(const Type& t) { return t.IsArray() ? "[" + std::to_string(t.iArraySize) + "]" : ""; }

  // GLSL 1.20 has no arrays of arrays: an array whose elements are arrays
  // holds structs of one field, e, the inner array.
  std::string ArrayWrapper(const Type& inner) {
    // Wrappers are shared by the name of the inner type. Two declarations of the same type must
    // get the same struct, or GLSL would refuse to assign one to the other.
    std::string key = TypeName(inner);
    auto it = m_arrayWrappers.find(key);
    if (it != m_arrayWrappers.end()) return it->second;
    // Made before the name, because an inner type that is an array of arrays adds its own wrapper
    // on the way. That puts the inner struct first in m_structs and makes the size used for the
    // number already count it.
    std::string field = Declarator(inner, "e");
    std::string name = "cg_array" + std::to_string(m_arrayWrappers.size());
    m_arrayWrappers[key] = name;
    m_structs += "struct " + name + " { " + field + "; };\n";
    return name;
  }

  // Puts the type before the name and the brackets after it, as in "vec3 l_x[4]". The same form
  // serves fields, parameters, uniforms and locals.
  std::string Declarator(const Type& t, const std::string& sName, int iSamplerClass = -1) {
    return GlslType(t, iSamplerClass) + " " + sName + ArraySuffix(t);
  }

  // --- line markers --------------------------------------------------------

  // A #line before code from another place, so that the driver's messages
  // name the Cg file and line.
  void Mark(std::string& out, SourceLoc loc) {
    // Positions without a line are skipped and the code keeps the numbering of the marker before
    // it. The file is given as its index in the file table, which is why Run hands the table's
    // names out with the program.
    if (loc.iFile < 0 || loc.iLine <= 0) return;
    out += "#line ";
    out += std::to_string(loc.iLine);
    out += ' ';
    out += std::to_string(loc.iFile);
    out += '\n';
  }
  // A directive must start on a fresh line, so whatever was added to out before has to end with a
  // newline. The other pieces of code that are appended directly keep to this too.
  void Line(std::string& out, SourceLoc loc, const std::string& sText) {
    Mark(out, loc);
    out += sText;
    out += '\n';
  }

  // --- declarations --------------------------------------------------------

  void EmitStructs() {
    for (const auto& s : m_unit.structs) {
      // The fields first: they may add the structs of arrays of arrays.
      std::string fields;
      for (const StructField& f : s->fields)
        Line(fields, f.loc, "  " + Declarator(f.type, "f_" + f.sName, f.iSamplerClass) + ";");
      Line(m_structs, s->loc, "struct " + s->sGlslName + " {");
      m_structs += fields;
      Line(m_structs, s->loc, "};");
    }
  }

  void CollectUniforms() {
    // Gathers globals and the entry's parameters in one list. Constants that are not static go in
    // as well: they get an entry in the parameter list but no uniform declaration.
    std::vector<const VarDecl*> uniforms;
    for (const auto& g : m_unit.globals)
      if (g->bUniform || (g->bConst && !g->bStatic)) uniforms.push_back(g.get());
    for (const auto& p : m_entry->params)
      if (IsUniformParam(*p)) uniforms.push_back(p.get());
    // Sorted by iOrder so that globals and entry parameters mix in one sequence. The order also
    // decides which free texture unit a sampler gets.
    std::sort(uniforms.begin(), uniforms.end(),
              [](const VarDecl* a, const VarDecl* b) { return a->iOrder < b->iOrder; });
    for (const VarDecl* v : uniforms) {
      // An entry parameter in the list is a uniform even if it got there just by holding a
      // sampler. A constant global yields false, and the empty GLSL name below says that the
      // shader has no variable for it.
      bool bUniform = v->bUniform || v->storage == Storage::PARAMETER;
      if (bUniform) Line(m_uniforms, v->loc, "uniform " + Declarator(v->type, UniformName(*v), v->iSamplerClass) + ";");
      size_t first = m_params.size();
      AddParameters(v->sName, bUniform ? UniformName(*v) : std::string(), v->type, bUniform, v->iTexUnit, v->sSemantic,
                    v->loc, v->iSamplerClass);
      // The initial value, row-major, goes to the numbers in order.
      size_t k = 0;
      // One variable can have made many entries, from index first on. The values are dealt out to
      // the numeric ones in turn: a struct of a float2 and a float3 with five numbers gives two to
      // the first and three to the second. Entries for whole arrays, structs and samplers take
      // none, and a list that is too short leaves the last ones without defaults.
      for (size_t i = first; i < m_params.size() && k < v->defaultValue.size(); ++i) {
        Parameter& p = m_params[i];
        if (p.cls != ParamClass::NUMERIC && p.cls != ParamClass::MATRIX) continue;
        // A row count of zero marks a scalar or vector, which takes iCols numbers; a 2x3 matrix
        // takes six.
        size_t n = static_cast<size_t>(p.iRows > 0 ? p.iRows * p.iCols : p.iCols);
        for (size_t c = 0; c < n && k < v->defaultValue.size(); ++c) p.defaults.push_back(v->defaultValue[k++]);
      }
    }
    AssignTextureUnits();
  }

  // Flattens a variable into entries: first one for an array or struct as a whole, then its
  // elements or fields by recursion, down to numbers, matrices and samplers. The Cg path and the
  // GLSL path grow side by side, so x[1][2] pairs with c_x[1].e[2] and m.pos with c_m.f_pos. An
  // empty GLSL path stays empty at each level.
  void AddParameters(const std::string& sName, const std::string& sGlsl, const Type& t, bool bUniform, int iTexUnit,
                     const std::string& sSemantic, SourceLoc loc, int iSamplerClass) {
    Parameter p;
    p.sName = sName;
    p.sGlslName = sGlsl;
    p.bUniform = bUniform;
    // An untyped sampler is listed with the type that its class was found to have, the same one
    // that GlslType declares.
    p.base = t.base == BaseType::SAMPLER ? m_info.Kind(iSamplerClass) : t.base;
    p.iRows = t.iRows;
    p.iCols = t.iCols;
    if (t.IsArray()) {
      p.cls = ParamClass::ARRAY;
      p.iArraySize = t.iArraySize;
      m_params.push_back(p);
      for (int i = 0; i < t.iArraySize; ++i) {
        std::string ix = "[" + std::to_string(i) + "]";
        std::string inner = t.pElement->IsArray() ? ix + ".e" : ix;
        // An array of samplers takes consecutive units: TEXUNIT2 on three elements gives 2, 3 and
        // 4. A unit of -1 is passed on unchanged and leaves the choice to AssignTextureUnits.
        AddParameters(sName + ix, sGlsl.empty() ? sGlsl : sGlsl + inner, *t.pElement, bUniform,
                      iTexUnit >= 0 ? iTexUnit + i : -1, sSemantic, loc, iSamplerClass);
      }
      return;
    }
    if (t.IsStruct()) {
      p.cls = ParamClass::STRUCT;
      m_params.push_back(p);
      for (const StructField& f : t.pStruct->fields) {
        // Fields follow their own semantics, not the unit of the struct around them. A TEXUNIT
        // without digits leaves -1, the same as no semantic.
        int unit = -1;
        if (f.sSemantic.compare(0, 7, "TEXUNIT") == 0 && f.sSemantic.size() > 7)
          unit = std::atoi(f.sSemantic.c_str() + 7);
        AddParameters(sName + "." + f.sName, sGlsl.empty() ? sGlsl : sGlsl + ".f_" + f.sName, f.type, bUniform, unit,
                      f.sSemantic, f.loc, f.iSamplerClass);
      }
      return;
    }
    if (t.IsSampler()) {
      p.cls = ParamClass::SAMPLER;
      p.iTexUnit = iTexUnit;
      // The entry is still added after this error; AssignTextureUnits skips units out of range, so
      // they never index its table.
      if (iTexUnit >= MAX_TEXTURE_UNITS)
        Error(loc, "the texture unit " + std::to_string(iTexUnit) + " of \"" + sName + "\" is out of range (0 to 15)");
      m_samplerLocs.push_back(loc);
    } else {
      p.cls = t.IsMatrix() ? ParamClass::MATRIX : ParamClass::NUMERIC;
      // Checked at the innermost level, so a TEXUNIT on an array of numbers is reported for each
      // element by its full path.
      if (!sSemantic.empty() && sSemantic.compare(0, 7, "TEXUNIT") == 0)
        Error(loc, "the semantic " + sSemantic + " belongs to samplers, not to \"" + sName + "\"");
    }
    m_params.push_back(p);
  }

  // TEXUNITn first; the other samplers take the free units in declaration order.
  void AssignTextureUnits() {
    // Holds, for each unit, the index of the last parameter bound to it, or -1 while it is free.
    std::vector<int> owner(MAX_TEXTURE_UNITS, -1);
    for (size_t i = 0; i < m_params.size(); ++i) {
      Parameter& p = m_params[i];
      if (p.cls != ParamClass::SAMPLER || p.iTexUnit < 0 || p.iTexUnit >= MAX_TEXTURE_UNITS) continue;
      // Samplers of one type may share a unit: they read the same texture.
      if (owner[p.iTexUnit] >= 0 && m_params[owner[p.iTexUnit]].base != p.base) {
        Error(SourceLoc{m_entry->loc.iFile, m_entry->loc.iLine},
              "the samplers \"" + m_params[owner[p.iTexUnit]].sName + "\" and \"" + p.sName +
                  "\" are both bound to TEXUNIT" + std::to_string(p.iTexUnit));
        return;
      }
      owner[p.iTexUnit] = static_cast<int>(i);
    }
    // This pass must wait for the first to finish, or a sampler without a unit could take one that
    // a later sampler names. Four samplers asking for TEXUNIT0, nothing, TEXUNIT1 and nothing get
    // 0, 2, 1 and 3.
    int next = 0;
    for (Parameter& p : m_params) {
      if (p.cls != ParamClass::SAMPLER || p.iTexUnit >= 0) continue;
      while (next < MAX_TEXTURE_UNITS && owner[next] >= 0) ++next;
      if (next >= MAX_TEXTURE_UNITS) {
        Error(m_entry->loc,
              "the program has more samplers than the " + std::to_string(MAX_TEXTURE_UNITS) + " texture units");
        return;
      }
      p.iTexUnit = next;
      // Just a mark that the unit is taken; from here on the table is tested for being negative
      // and no longer used as an index into m_params.
      owner[next] = 0;
    }
  }

  void EmitGlobals() {
    for (const auto& g : m_unit.globals) {
      // A uniform without a writable copy is already declared in m_uniforms. For one with a copy,
      // this declares the copy. No initial values are written here: EmitMain assigns them, where
      // an initialiser can be an ordinary expression.
      if (g->bUniform && g->sUniformName.empty()) continue;
      Line(m_globals, g->loc, Declarator(g->type, g->sGlslName) + ";");
    }
    // Limited to reachable functions, because the bodies of the others are never written.
    for (const FunctionDecl* f : m_order)
      for (const VarDecl* v : f->staticLocals) Line(m_globals, v->loc, Declarator(v->type, v->sGlslName) + ";");
  }

  // Such a variable is declared by EmitGlobals and set in main, so its declaration statement must
  // vanish from the body; a second declaration there would hide the global. A static constant
  // stays an ordinary local.
  static bool IsKeptStatic(const VarDecl& v) { return v.bStatic && !v.bConst && v.storage == Storage::LOCAL; }
  // A constant local sampler: another name for its initial value.
  static bool IsSamplerAlias(const VarDecl& v) {
    // GLSL has no local sampler variables. The declaration is dropped and E replaces each use of
    // the name with the initial value's expression.
    return v.storage == Storage::LOCAL && v.bConst && v.init && v.type.IsSampler();
  }

  // Expects a body, as functions in m_order have. Besides the definition it adds a prototype,
  // which lets the built call helpers and the functions refer to each other in either direction.
  void EmitFunction(const FunctionDecl& f) {
    std::string sig = GlslType(f.returnType) + ArrayReturn(f.returnType) + " " + f.sGlslName + "(";
    bool bFirst = true;
    for (const auto& p : f.params) {
      // The entry reads these as global uniforms. EmitMain leaves the same parameters out of its
      // call.
      if (&f == m_entry && IsUniformParam(*p)) continue;
      if (!bFirst) sig += ", ";
      bFirst = false;
      const char* dir = p->dir == ParamDir::OUT ? "out " : p->dir == ParamDir::INOUT ? "inout " : "in ";
      sig += dir + Declarator(p->type, p->sGlslName, p->iSamplerClass);
    }
    sig += ")";
    m_prototypes += sig + ";\n";
    m_depth = 1;
    m_pOut = &m_functions;
    Line(m_functions, f.loc, sig + " {");
    // Declares the writable copies of uniform parameters before the first statement, so that the
    // body finds them set.
    if (&f == m_entry)
      for (const auto& p : f.params)
        if (IsUniformParam(*p) && !p->sUniformName.empty())
          Line(m_functions, p->loc, "  " + Declarator(p->type, p->sGlslName) + " = " + p->sUniformName + ";");
    for (const auto& s : f.body->block) EmitStmt(*s);
    m_functions += "}\n";
  }

  // GLSL writes the size of a returned array after the type, as in "float[3] u_f_0(...)", unlike a
  // declared variable.
  static std::string ArrayReturn(const Type& t) { return t.IsArray() ? "[" + std::to_string(t.iArraySize) + "]" : ""; }

  // --- statements ----------------------------------------------------------

  std::string Indent() const { return std::string(2 * m_depth, ' '); }

  // The target is picked once on entry. EmitSwitch redirects m_pOut while it emits its body but
  // restores it before it returns, so the reference stays the right one throughout.
  void EmitStmt(const Stmt& s) {
    std::string& out = *m_pOut;
    switch (s.kind) {
      case StmtKind::BLOCK:
        Line(out, s.loc, Indent() + "{");
        ++m_depth;
        for (const auto& b : s.block) EmitStmt(*b);
        --m_depth;
        out += Indent() + "}\n";
        break;
      case StmtKind::DECLARATION:
        // Each variable gets a statement of its own. That allows a line marker before each one and
        // lets kept statics and sampler aliases drop out singly.
        for (const auto& v : s.decls)
          if (!IsKeptStatic(*v) && !IsSamplerAlias(*v)) Line(out, v->loc, Indent() + LocalDeclaration(*v) + ";");
        break;
      case StmtKind::EXPRESSION: Line(out, s.loc, Indent() + Statement(*s.expr) + ";"); break;
      case StmtKind::IF:
        Line(out, s.loc, Indent() + "if (" + E(*s.expr) + ")");
        EmitBody(*s.body);
        if (s.elseBody) {
          out += Indent() + "else\n";
          EmitBody(*s.elseBody);
        }
        break;
      case StmtKind::WHILE:
        Line(out, s.loc, Indent() + "while (" + E(*s.expr) + ")");
        EmitLoopBody(*s.body);
        break;
      case StmtKind::DO:
        Line(out, s.loc, Indent() + "do");
        EmitLoopBody(*s.body);
        Line(out, s.loc, Indent() + "while (" + E(*s.expr) + ");");
        break;
      case StmtKind::SWITCH: EmitSwitch(s); break;
      case StmtKind::CASE:
      // Labels write nothing themselves; EmitSwitch reads them from the block to build its
      // conditions.
      case StmtKind::DEFAULT: break;
      case StmtKind::FOR: {
        std::string init;
        if (s.init && s.init->kind == StmtKind::DECLARATION) {
          // A for header has room for one declaration, so the variables share it: the first brings
          // the type and the others add just name, size and value, as in "float l_a = 0.0, l_b =
          // 1.0". No markers can be put inside the header.
          for (size_t i = 0; i < s.init->decls.size(); ++i) {
            const VarDecl& v = *s.init->decls[i];
            if (i == 0) {
              init = LocalDeclaration(v);
            } else {
              init += ", " + LocalName(v) + ArraySuffix(v.type) + (v.init ? " = " + E(*v.init) : "");
            }
          }
        } else if (s.init && s.init->kind == StmtKind::EXPRESSION) {
          init = Statement(*s.init->expr);
        }
        Line(out, s.loc,
             Indent() + "for (" + init + "; " + (s.expr ? E(*s.expr) : "") + "; " + (s.step ? Statement(*s.step) : "") +
                 ")");
        EmitLoopBody(*s.body);
        break;
      }
      case StmtKind::RETURN: Line(out, s.loc, Indent() + (s.expr ? "return " + E(*s.expr) + ";" : "return;")); break;
      case StmtKind::BREAK: Line(out, s.loc, Indent() + "break;"); break;
      case StmtKind::CONTINUE: Line(out, s.loc, Indent() + ContinueStatement()); break;
      case StmtKind::DISCARD: Line(out, s.loc, Indent() + "discard;"); break;
      case StmtKind::EMPTY: break;
    }
  }

  // A single statement gets braces too. One Cg declaration can become several GLSL statements or
  // none, and without braces an if or a loop would cover only the first of them, or the code after
  // it.
  void EmitBody(const Stmt& s) {
    if (s.kind == StmtKind::BLOCK) {
      EmitStmt(s);
      return;
    }
    std::string& out = *m_pOut;
    out += Indent() + "{\n";
    ++m_depth;
    EmitStmt(s);
    --m_depth;
    out += Indent() + "}\n";
  }

  void EmitLoopBody(const Stmt& s) {
    // The -1 hides switches further out, so that a continue directly in this loop is written
    // plainly even when the loop stands inside a switch.
    m_breakables.push_back(-1);
    EmitBody(s);
    m_breakables.pop_back();
  }

  // GLSL 1.20 has no switch: a loop that runs once, so that break leaves it,
  // with one if for each run of labels; once a label matches, the runs after
  // it follow, as in C. A continue sets a flag and breaks; after the loop the
  // flag continues the enclosing loop.
  void EmitSwitch(const Stmt& s) {
    std::string& out = *m_pOut;
    // Numbers are never reused in the program, so the variables of nested switches cannot hide
    // each other.
    int id = m_iSwitches++;
    std::string n = std::to_string(id);
    std::string value = "cg_switch" + n, fall = "cg_fall" + n, cont = "cg_continue" + n;
    std::string anyLabel;
    // The labels are gathered before the body because a default may stand ahead of some cases, yet
    // its condition must rule them all out.
    for (const auto& b : s.block)
      if (b->kind == StmtKind::CASE)
        anyLabel += (anyLabel.empty() ? "" : " || ") + value + " == " + std::to_string(b->iLabel);
    // The body goes into a string of its own first. Whether the continue flag must be declared
    // ahead of it is known only once the statements inside have been emitted.
    std::string body;
    std::string* saved = m_pOut;
    m_pOut = &body;
    m_breakables.push_back(id);
    ++m_depth;
    size_t i = 0;
    while (i < s.block.size() && s.block[i]->kind != StmtKind::CASE && s.block[i]->kind != StmtKind::DEFAULT)
      ++i;  // before the first label: never runs
    while (i < s.block.size()) {
      std::string cond;
      // Adjacent labels share one if. For "case 1: a; case 2: b; break; default: c;" the
      // conditions are fall || v == 1, fall || v == 2 and fall || !(v == 1 || v == 2). With v at
      // 1, the first run sets fall, so b follows, and its break leaves the loop before the
      // default.
      for (; i < s.block.size() && (s.block[i]->kind == StmtKind::CASE || s.block[i]->kind == StmtKind::DEFAULT); ++i) {
        const Stmt& label = *s.block[i];
        std::string c = label.kind == StmtKind::CASE ? value + " == " + std::to_string(label.iLabel)
                                                     : (anyLabel.empty() ? "true" : "!(" + anyLabel + ")");
        cond += " || " + c;
      }
      Line(body, s.loc, Indent() + "if (" + fall + cond + ") {");
      ++m_depth;
      body += Indent() + fall + " = true;\n";
      for (; i < s.block.size() && s.block[i]->kind != StmtKind::CASE && s.block[i]->kind != StmtKind::DEFAULT; ++i)
        EmitStmt(*s.block[i]);
      --m_depth;
      body += Indent() + "}\n";
    }
    --m_depth;
    // Taken off before ContinueStatement is called below, so that the call there sees the
    // construct around this switch and not the switch itself.
    m_breakables.pop_back();
    m_pOut = saved;
    bool bContinues = m_switchContinues.count(id) > 0;
    // The outer block keeps the helper variables to itself. The switch value is computed once into
    // an int, so side effects in it happen once however many labels are compared.
    Line(out, s.loc, Indent() + "{");
    ++m_depth;
    out += Indent() + "int " + value + " = " + E(*s.expr) + ";\n";
    out += Indent() + "bool " + fall + " = false;\n";
    if (bContinues) out += Indent() + "bool " + cont + " = false;\n";
    out += Indent() + "do {\n" + body + Indent() + "} while (false);\n";
    // If this switch is itself inside another one in the same loop, the statement sets the outer
    // switch's flag and breaks again. The outer body is still being emitted at that time, so its
    // own flag is declared in due course.
    if (bContinues) out += Indent() + "if (" + cont + ") " + ContinueStatement() + "\n";
    --m_depth;
    out += Indent() + "}\n";
  }

  // A continue of the innermost loop: inside a switch (emitted as a loop of
  // its own) out of the switch first, then on to the loop's next round.
  std::string ContinueStatement() {
    // A plain continue inside the emitted do loop would go to its false condition and merely leave
    // the switch, losing the jump to the next round of the real loop.
    if (m_breakables.empty() || m_breakables.back() < 0) return "continue;";
    m_switchContinues.insert(m_breakables.back());
    // The braces hold two statements together, since the text is also used straight after an if.
    return "{ cg_continue" + std::to_string(m_breakables.back()) + " = true; break; }";
  }

  // A local's GLSL name, given at its declaration.
  static const std::string& LocalName(const VarDecl& v) {
    // E reads sGlslName without filling it in, so a local's declaration has to be emitted before
    // its uses. A name that is already set, such as a static's, is kept.
    VarDecl& mv = const_cast<VarDecl&>(v);
    if (mv.sGlslName.empty()) mv.sGlslName = "l_" + v.sName;
    return v.sGlslName;
  }

  std::string LocalDeclaration(const VarDecl& v) {
    // The name is fixed before the initial value is turned into text.
    std::string s = Declarator(v.type, LocalName(v));
    if (v.init) s += " = " + E(*v.init);
    return s;
  }

  // An expression as a statement: without its outer parentheses.
  std::string Statement(const Expr& e) {
    std::string s = E(e);
    // Assignments and increments wrap themselves in one pair of parentheses, which is noise in a
    // statement. The kind is tested as well because in other texts the first and last parentheses
    // need not belong together.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')' &&
        (e.kind == ExprKind::ASSIGN || e.kind == ExprKind::UNARY)) {
      return s.substr(1, s.size() - 2);
    }
    return s;
  }

  // --- expressions ---------------------------------------------------------

  std::string Join(const std::vector<std::string>& parts) {
    size_t n = 0;
    for (const std::string& p : parts) n += p.size() + 2;
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) s += ", ";
      s += parts[i];
    }
    return s;
  }

  // The strings come in operand order, which is the order in which calls and constructors take
  // them.
  std::vector<std::string> Operands(const Expr& e, size_t first = 0) {
    std::vector<std::string> v;
    for (size_t i = first; i < e.operands.size(); ++i) v.push_back(E(*e.operands[i]));
    return v;
  }

  // s (of type from) converted to the type to.
  std::string Conversion(const std::string& s, const Type& from, const Type& to) {
    // Equal types and non-numeric ones pass through untouched, so structs and samplers can be sent
    // here without a test by the caller.
    if (from == to || !from.IsNumeric() || !to.IsNumeric()) return s;
    std::string target = GlslType(to);
    if (from.IsScalar()) {
      if (to.IsMatrix()) {
        std::string x = HeldElement(s, from.base, to.base);
        if (IsThin(to)) return target + "(" + x + ")";
        // A GLSL matrix made from one scalar fills just its diagonal, while Cg sets each element.
        // So one full vector is written per Cg row: 1.0 as a float2x3 becomes mat2x3(vec3(1.0),
        // vec3(1.0)).
        std::vector<std::string> cols(to.iRows, "vec" + std::to_string(to.iCols) + "(" + x + ")");
        return target + "(" + Join(cols) + ")";
      }
      return target + "(" + s + ")";
    }
    if (from.IsMatrix() && to.IsMatrix()) return MatrixConversion(s, from, to);
    // A thin matrix is held as a float vector, so a float vector already has the right form and
    // ints or bools need only the constructor.
    if (IsThin(to) && from.IsVector()) return from.base == BaseType::FLOAT ? s : target + "(" + s + ")";
    if (from.IsMatrix()) return target + "(" + s + ")";
    std::string v = s;
    // A shorter vector keeps the leading components. A float4 to int2 gives ivec2(s.xy): the cut
    // comes first, then the change of base type.
    if (to.iCols < from.iCols) v = s + "." + std::string("xyzw").substr(0, to.iCols);
    if (from.base == to.base) return v;
    return target + "(" + v + ")";
  }

  // A matrix as a matrix of another shape or base type. Ints and bools are
  // held as floats already, so only narrowing to them changes the numbers.
  std::string MatrixConversion(const std::string& s, const Type& from, const Type& to) {
    // True when the held floats need no change: equal bases, a widening to float, or bool to int,
    // where 0 and 1 are valid as they are. Float to int has to truncate and int to bool has to
    // compare with zero.
    bool bSameNumbers =
        from.base == to.base || to.base == BaseType::FLOAT || (from.base == BaseType::BOOL && to.base == BaseType::INT);
    bool bSameShape = from.iRows == to.iRows && from.iCols == to.iCols;
    if (bSameNumbers && bSameShape) return s;
    // GLSL can build a matrix from a matrix of another shape and keeps the shared upper left part.
    // Thin matrices are vectors in GLSL, so they cannot go this way.
    if (bSameNumbers && !IsThin(from) && !IsThin(to)) return GlslType(to) + "(" + s + ")";
    std::string F = GlslType(from), T = GlslType(to);
    // Both full type names go into the helper's name because held types are ambiguous: int2x2 and
    // float2x2 are both mat2 but convert differently. The helper reads its argument many times
    // while the expression itself is evaluated once.
    std::string name = "cg_convert_" + TypeName(from) + "_" + TypeName(to);
    return AddHelper(name,
                     [&] {
                       std::vector<std::string> parts;
                       for (int r = 0; r < to.iRows; ++r)
                         for (int c = 0; c < to.iCols; ++c)
                           parts.push_back(HeldElement(ElementOf("m", from, r, c), BaseType::FLOAT, to.base));
                       // The parts are listed row by row, which is the order in which the GLSL
                       // constructor fills its columns.
                       return T + " " + name + "(" + F + " m) { return " + T + "(" + Join(parts) + "); }\n";
                     }) +
           "(" + s + ")";
  }

  // Turns one expression into GLSL text. Operators put parentheses round their own result, so
  // callers can join the pieces without regard to precedence. The checker has made implicit
  // conversions into nodes of their own, so operands are taken to have matching types here.
  std::string E(const Expr& e) {
    switch (e.kind) {
      case ExprKind::INT_LITERAL: return std::to_string(e.iValue);
      case ExprKind::FLOAT_LITERAL: return FloatLiteral(e.dValue);
      case ExprKind::BOOL_LITERAL: return e.bValue ? "true" : "false";
      case ExprKind::NAME:
        // The special names come before the plain one. glstate has no GLSL variable, a sampler
        // alias stands for its initial value, and pAlias names another expression to write
        // instead.
        if (e.pVar && e.pVar == m_unit.glstate.get()) return GlState(e);
        if (e.pVar && IsSamplerAlias(*e.pVar)) return E(*e.pVar->init);
        if (e.pVar && e.pVar->pAlias) return E(*e.pVar->pAlias);
        return e.pVar ? e.pVar->sGlslName : "l_" + e.sName;
      case ExprKind::MEMBER:
        if (RootedAtGlState(e)) return GlState(e);
        return Member(e);
      case ExprKind::INDEX:
        if (RootedAtGlState(e)) return GlState(e);
        if (e.operands[0]->type.IsMatrix()) return MatrixRow(e);
        // A scalar may be indexed like a vector of one component and is then simply the scalar.
        if (e.operands[0]->type.IsScalar()) return E(*e.operands[0]);
        // If the element is itself an array, the GLSL element is a wrapper struct and .e reaches
        // the array in it: x[1][2] becomes l_x[1].e[2].
        return E(*e.operands[0]) + "[" + E(*e.operands[1]) + "]" + (e.type.IsArray() ? ".e" : "");
      case ExprKind::CALL:
        if (e.bIntrinsic) return IntrinsicCall(e);
        if (e.iVariant == VARIANT_OUT_CONVERSION) return ConvertingCall(e);
        return e.pFunction->sGlslName + "(" + Join(Operands(e)) + ")";
      case ExprKind::CONSTRUCT:
      case ExprKind::INIT_LIST: return Construct(e);
      case ExprKind::CAST:
        // A scalar cast to a struct, as in (S)0, has no GLSL form and is written out as a
        // constructor that names each member.
        if (e.type.IsStruct() && e.operands[0]->type.IsScalar()) return Splat(E(*e.operands[0]), e.type);
        return Conversion(E(*e.operands[0]), e.operands[0]->type, e.type);
      case ExprKind::CONVERT: return Conversion(E(*e.operands[0]), e.operands[0]->type, e.type);
      case ExprKind::UNARY: return Unary(e);
      case ExprKind::BINARY: return Binary(e);
      case ExprKind::ASSIGN:
        if (e.iVariant == VARIANT_COMPOUND) return CompoundAssignment(e);
        return "(" + E(*e.operands[0]) + " " + e.sName + " " + E(*e.operands[1]) + ")";
      case ExprKind::CONDITIONAL:
        if (e.iVariant == VARIANT_SELECT) {
          // The condition of GLSL's ?: is a single bool. The helper picks component by component
          // and, being a function, gets both sides evaluated.
          return Helper3("select", e.type, WithBool(e.type), e.type) + "(" + Join(Operands(e)) + ")";
        }
        return "(" + E(*e.operands[0]) + " ? " + E(*e.operands[1]) + " : " + E(*e.operands[2]) + ")";
      case ExprKind::COMMA: return "(" + E(*e.operands[0]) + ", " + E(*e.operands[1]) + ")";
    }
    return "";
  }

  // (S)x: a value of type t with every number x.
  std::string Splat(const std::string& x, const Type& t) {
    // A struct of a float and a float2[2], filled with 0, becomes s_S(float(0), vec2[2](vec2(0),
    // vec2(0))). Elements that are arrays are wrapped once more so that they match the struct
    // ArrayWrapper declared.
    if (t.IsArray()) {
      std::string element = Splat(x, *t.pElement);
      if (t.pElement->IsArray()) element = ArrayWrapper(*t.pElement) + "(" + element + ")";
      std::vector<std::string> parts(t.iArraySize, element);
      return GlslType(t) + ArraySuffix(t) + "(" + Join(parts) + ")";
    }
    if (t.IsStruct()) {
      std::vector<std::string> parts;
      for (const StructField& f : t.pStruct->fields) parts.push_back(Splat(x, f.type));
      return t.pStruct->sGlslName + "(" + Join(parts) + ")";
    }
    // Goes through Conversion so that matrices are filled in each element and not on the diagonal
    // alone.
    return Conversion(x, Type::Scalar(BaseType::INT), t);
  }

  // a op= b where GLSL's operator differs from Cg's: a function that takes a
  // as an inout argument, so that it is evaluated once.
  std::string CompoundAssignment(const Expr& e) {
    const Type& a = e.operands[0]->type;
    const Type& b = e.operands[1]->type;
    // The computed value refers to the helper's parameters, so its text has to use the names a and
    // b from the signature below. Making it before BuiltHelper is called also places helpers that
    // it needs earlier in m_helpers than this one.
    std::string value = E(*e.operands[2]);
    std::string sig = "(inout " + Declarator(a, "a") + ", " + Declarator(b, "b") + ")";
    std::string body = sig + " { a = " + value + "; return a; }\n";
    std::string name = BuiltHelper("cg_assign", GlslType(a), body, sig, m_helpers);
    return name + "(" + E(*e.operands[0]) + ", " + E(*e.operands[1]) + ")";
  }

  // A function that the emitter builds, once for each text: its name, made
  // from the prefix, and its definition added to out.
  std::string BuiltHelper(const std::string& sPrefix, const std::string& sReturn, const std::string& sBody,
                          const std::string& sParams, std::string& out) {
    // The text after the name is the key. It includes the parameter types, so equal operations on
    // equal types share one function, and a difference in either one makes a new one.
    auto it = m_builtHelpers.find(sBody);
    if (it != m_builtHelpers.end()) return it->second;
    std::string name = sPrefix + std::to_string(m_builtHelpers.size());
    m_builtHelpers[sBody] = name;
    out += sReturn + " " + name + sBody;
    // The prototype lets user functions call helpers whose definitions come after them, as those
    // in m_callHelpers do.
    m_prototypes += sReturn + " " + name + sParams + ";\n";
    return name;
  }

  // A call whose out or inout arguments differ in type from the parameters:
  // a function of the caller's argument types that converts on the way in
  // and out.
  std::string ConvertingCall(const Expr& e) {
    // For a void f(out float x) called with an int, the result is "cg_call0(out int a0) { float
    // t0; u_f_0(t0); a0 = int(t0); }". The caller's variable is passed to GLSL with its exact
    // type, as out arguments require there.
    const FunctionDecl& f = *e.pFunction;
    std::string params, pre, args, post;
    for (size_t i = 0; i < e.operands.size(); ++i) {
      const VarDecl& p = *f.params[i];
      const Type& at = e.operands[i]->type;
      std::string a = "a" + std::to_string(i), t = "t" + std::to_string(i);
      const char* dir = p.dir == ParamDir::OUT ? "out " : p.dir == ParamDir::INOUT ? "inout " : "in ";
      params += std::string(params.empty() ? "" : ", ") + dir + Declarator(at, a, p.iSamplerClass);
      // Such arguments go straight through: an input has already been converted by the checker,
      // and equal types need nothing.
      if (p.dir == ParamDir::IN || at == p.type) {
        args += std::string(args.empty() ? "" : ", ") + a;
        continue;
      }
      // An inout temporary starts from the converted argument. An out one starts unset, since the
      // called function is to write it.
      pre += " " + Declarator(p.type, t) + (p.dir == ParamDir::INOUT ? " = " + Conversion(a, at, p.type) : "") + ";";
      post += " " + a + " = " + Conversion(t, p.type, at) + ";";
      args += std::string(args.empty() ? "" : ", ") + t;
    }
    bool bVoid = f.returnType.IsVoid();
    std::string call = f.sGlslName + "(" + args + ")";
    // The result waits in r while the temporaries are converted back, as nothing after a return
    // would run.
    std::string body = "(" + params + ") {" + pre +
                       (bVoid ? " " + call + ";" : " " + Declarator(f.returnType, "r") + " = " + call + ";") + post +
                       (bVoid ? "" : " return r;") + " }\n";
    // After the functions: it calls one of them.
    std::string name = BuiltHelper("cg_call", GlslType(f.returnType) + ArrayReturn(f.returnType), body,
                                   "(" + params + ")", m_callHelpers);
    return name + "(" + Join(Operands(e)) + ")";
  }

  // --- glstate ---------------------------------------------------------------

  bool RootedAtGlState(const Expr& e) const {
    // Swizzles, matrix elements and indices into a vector or matrix end the search with false, so
    // that Member and MatrixRow handle them on top of the state value. glstate.matrix.mvp[0] thus
    // becomes the plain state matrix followed by [0].
    const Expr* p = &e;
    while (p->kind == ExprKind::MEMBER || p->kind == ExprKind::INDEX) {
      if (p->kind == ExprKind::MEMBER && (!p->swizzle.empty() || !p->matrixElements.empty())) return false;
      const Type& base = p->operands[0]->type;
      if (p->kind == ExprKind::INDEX && (base.IsMatrix() || base.IsVector())) return false;
      p = p->operands[0].get();
    }
    return p->kind == ExprKind::NAME && p->pVar && p->pVar == m_unit.glstate.get();
  }

  // A glstate member as the GLSL built-in that holds it. A Cg matrix is held
  // as the transpose of its GLSL value, so glstate.matrix.mvp is
  // gl_ModelViewProjectionMatrixTranspose and its transpose is the plain one.
  std::string GlState(const Expr& e) {
    // The tree has the last member outermost, so parts are inserted at the front to get them in
    // source order. An index shows up as "[]" in the path and its expression goes to indices:
    // light[2].diffuse gives light, [], diffuse and one index.
    std::vector<std::string> path;
    std::vector<const Expr*> indices;
    const Expr* p = &e;
    while (p->kind == ExprKind::MEMBER || p->kind == ExprKind::INDEX) {
      if (p->kind == ExprKind::MEMBER) {
        path.insert(path.begin(), p->sName);
      } else {
        path.insert(path.begin(), "[]");
        indices.insert(indices.begin(), p->operands[1].get());
      }
      p = p->operands[0].get();
    }
    std::string dotted = "glstate";
    for (const std::string& s : path) dotted += s == "[]" ? "[n]" : "." + s;
    auto index = [&](size_t k) { return k < indices.size() ? E(*indices[k]) : std::string("0"); };
    // The placeholder lets emission go on and find more errors; Run gives up afterwards because an
    // error was reported.
    auto fail = [&]() {
      Error(e.loc, dotted + " is not a state value that a program can read; use its vector or matrix members");
      return std::string("0.0");
    };
    size_t n = path.size();
    if (n >= 2 && path[0] == "matrix") {
      // Since the held matrix is the transpose, the names swap: no prefix asks for Transpose,
      // inverse for InverseTranspose, transpose for the bare name and invtrans for Inverse.
      std::string variant = "Transpose";
      size_t i = 1;
      if (path[1] == "inverse" || path[1] == "transpose" || path[1] == "invtrans") {
        variant = path[1] == "inverse" ? "InverseTranspose" : path[1] == "transpose" ? "" : "Inverse";
        i = 2;
      }
      if (i >= n) return fail();
      const std::string& which = path[i];
      bool bIndexed = i + 1 < n && path[i + 1] == "[]";
      // The path must end right after the matrix and its optional index; longer or shorter ones
      // are rejected here.
      if (i + (bIndexed ? 2 : 1) != n) return fail();
      if (which == "mvp" && !bIndexed) return "gl_ModelViewProjectionMatrix" + variant;
      if (which == "projection" && !bIndexed) return "gl_ProjectionMatrix" + variant;
      if (which == "modelview" && bIndexed) {
        // Conversion nodes round the literal are peeled off first, so an index that the checker
        // converted to another type is still recognised as 0.
        const Expr* ix = indices.back();
        while (ix->kind == ExprKind::CONVERT) ix = ix->operands[0].get();
        if (ix->kind != ExprKind::INT_LITERAL || ix->iValue != 0) {
          Error(e.loc, "glstate.matrix.modelview[n] is available for n = 0 only: GLSL has no vertex-blend matrices");
          return "gl_ModelViewMatrix";
        }
        return "gl_ModelViewMatrix" + variant;
      }
      if (which == "texture" && bIndexed) return "gl_TextureMatrix" + variant + "[" + index(indices.size() - 1) + "]";
      if (which == "program" || which == "palette") {
        Error(e.loc, "glstate.matrix." + which +
                         "[n] is not available: GLSL has no program or palette matrices of the ARB profiles");
        return "mat4(1.0)";
      }
      return fail();
    }
    // Cg offers attenuation as one vector, while GLSL keeps its numbers in separate fields, so
    // they are packed in the order constant, linear, quadratic, spot exponent. The spot direction
    // further down likewise carries the cutoff cosine in its fourth component.
    if (n == 3 && path[0] == "light" && path[1] == "[]") {
      std::string l = "gl_LightSource[" + index(0) + "]";
      const std::string& f = path[2];
      if (f == "ambient" || f == "diffuse" || f == "specular" || f == "position") return l + "." + f;
      if (f == "half") return l + ".halfVector";
      if (f == "attenuation")
        return "vec4(" + l + ".constantAttenuation, " + l + ".linearAttenuation, " + l + ".quadraticAttenuation, " + l +
               ".spotExponent)";
      return fail();
    }
    if (n == 4 && path[0] == "light" && path[1] == "[]" && path[2] == "spot" && path[3] == "direction") {
      std::string l = "gl_LightSource[" + index(0) + "]";
      return "vec4(" + l + ".spotDirection, " + l + ".spotCosCutoff)";
    }
    if (n == 2 && path[0] == "lightmodel") {
      if (path[1] == "ambient") return "gl_LightModel.ambient";
      if (path[1] == "scenecolor") return "gl_FrontLightModelProduct.sceneColor";
      return fail();
    }
    if (n == 3 && path[0] == "lightmodel" && path[2] == "scenecolor")
      return std::string(path[1] == "back" ? "gl_BackLightModelProduct" : "gl_FrontLightModelProduct") + ".sceneColor";
    // material.x, material.front.x, material.back.x
    if ((n == 2 || n == 3) && path[0] == "material") {
      std::string m = n == 3 && path[1] == "back" ? "gl_BackMaterial" : "gl_FrontMaterial";
      const std::string& f = path[n - 1];
      // With three parts the middle one must name a side. With two, the front material is meant,
      // and naming a side without a member asks for a whole struct, which is refused.
      if (n == 3 && path[1] != "front" && path[1] != "back") return fail();
      if (f == "front" || f == "back") return fail();
      if (f == "shininess") return "vec4(" + m + ".shininess, 0.0, 0.0, 1.0)";
      return m + "." + f;
    }
    if (n == 4 && path[0] == "texgen" && path[1] == "[]" && (path[2] == "eye" || path[2] == "object")) {
      // The GLSL names end in a capital letter for the coordinate, so texgen[0].eye.s becomes
      // gl_EyePlaneS[0].
      std::string plane = path[3];
      for (char& ch : plane) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return std::string(path[2] == "eye" ? "gl_EyePlane" : "gl_ObjectPlane") + plane + "[" + index(0) + "]";
    }
    if (n == 3 && path[0] == "clip" && path[1] == "[]" && path[2] == "plane") return "gl_ClipPlane[" + index(0) + "]";
    if (n == 2 && path[0] == "point") {
      if (path[1] == "size")
        return "vec4(gl_Point.size, gl_Point.sizeMin, gl_Point.sizeMax, gl_Point.fadeThresholdSize)";
      return "vec4(gl_Point.distanceConstantAttenuation, gl_Point.distanceLinearAttenuation, "
             "gl_Point.distanceQuadraticAttenuation, 1.0)";
    }
    if (n == 3 && path[0] == "texenv" && path[1] == "[]" && path[2] == "color")
      return "gl_TextureEnvColor[" + index(0) + "]";
    if (n == 2 && path[0] == "depth" && path[1] == "range")
      return "vec4(gl_DepthRange.near, gl_DepthRange.far, gl_DepthRange.diff, 1.0)";
    if (n == 2 && path[0] == "fog") {
      if (path[1] == "color") return "gl_Fog.color";
      return "vec4(gl_Fog.density, gl_Fog.start, gl_Fog.end, gl_Fog.scale)";
    }
    if (n == 3 && path[0] == "lightprod" && path[1] == "[]" && path[2] != "front" && path[2] != "back")
      return "gl_FrontLightProduct[" + index(0) + "]." + path[2];
    if (n == 4 && path[0] == "lightprod" && path[1] == "[]")
      return std::string(path[2] == "back" ? "gl_BackLightProduct[" : "gl_FrontLightProduct[") + index(0) + "]." +
             path[3];
    return fail();
  }

  static Type WithBool(const Type& t) { return WithBase(t, BaseType::BOOL); }

  // M[i]: row i, in the matrix's base type.
  std::string MatrixRow(const Expr& e) {
    // One GLSL index is enough, since a GLSL column holds a Cg row. A matrix with one column is
    // held as a vector, where the same index gives the single number.
    const Type& m = e.operands[0]->type;
    std::string s = E(*e.operands[0]);
    std::string row;
    if (m.iRows == 1)
      row = s;  // the only row
    else
      row = s + "[" + E(*e.operands[1]) + "]";
    if (m.base == BaseType::FLOAT) return row;
    // The row consists of floats, so an int2x3 gives ivec3(l_m[1]) to match the type that the
    // checker computed.
    return GlslType(e.type) + "(" + row + ")";
  }

  std::string Member(const Expr& e) {
    const Expr& base = *e.operands[0];
    std::string b = E(base);
    // The struct test comes first because iField is negative for swizzles and matrix elements.
    if (e.iField >= 0) return b + ".f_" + e.sName;
    if (!e.matrixElements.empty()) {
      std::vector<std::string> parts;
      // Elements picked from a matrix are collected into a vector. One float element needs no
      // constructor, while an int or bool one does, as it is held as a float.
      for (auto& rc : e.matrixElements) parts.push_back(ElementOf(b, base.type, rc.first, rc.second));
      if (parts.size() == 1 && base.type.base == BaseType::FLOAT) return parts[0];
      return GlslType(e.type) + "(" + Join(parts) + ")";
    }
    if (base.type.IsScalar()) {
      // GLSL cannot swizzle a scalar: x.xxx becomes vec3(x), and x.x is x itself.
      if (e.swizzle.size() == 1) return b;
      return GlslType(e.type) + "(" + b + ")";
    }
    std::string sw;
    // The swizzle is stored as component numbers, so other letter sets come out as xyzw.
    for (int k : e.swizzle) sw += "xyzw"[k];
    return b + "." + sw;
  }

  std::string Construct(const Expr& e) {
    const Type& t = e.type;
    // Inner arrays are each wrapped in their struct's constructor, as Splat does for filled
    // values.
    if (t.IsArray()) {
      std::vector<std::string> parts = Operands(e);
      if (t.pElement->IsArray())
        for (std::string& p : parts) p = ArrayWrapper(*t.pElement) + "(" + p + ")";
      return GlslType(t) + ArraySuffix(t) + "(" + Join(parts) + ")";
    }
    if (e.operands.size() == 1 && e.operands[0]->type == t) return E(*e.operands[0]);
    // Sent to Conversion because the GLSL constructor would fill only the diagonal.
    if (t.IsMatrix() && e.operands.size() == 1 && e.operands[0]->type.IsScalar()) {
      return Conversion(E(*e.operands[0]), e.operands[0]->type, t);
    }
    // Matrix operands are listed by Cg rows and fill GLSL columns in order, so float2x2(1, 2, 3,
    // 4) keeps 1 and 2 together as row 0 without reordering.
    return GlslType(t) + "(" + Join(Operands(e)) + ")";
  }

  std::string Unary(const Expr& e) {
    std::string a = E(*e.operands[0]);
    const std::string& op = e.sName;
    // Unary plus changes nothing and disappears. The logical not of a vector is a function in
    // GLSL, since the operator takes one bool.
    if (op == "+") return a;
    if (op == "!" && !e.type.IsScalar()) return "not(" + a + ")";
    if (op == "post++") return "(" + a + "++)";
    if (op == "post--") return "(" + a + "--)";
    return "(" + op + a + ")";
  }

  std::string Binary(const Expr& e) {
    const std::string& op = e.sName;
    std::string a = E(*e.operands[0]), b = E(*e.operands[1]);
    const Type& t = e.operands[0]->type;
    // In Cg, * multiplies matrices element by element, but in GLSL it is the matrix product. Thin
    // matrices are held as vectors, for which * already works by element.
    if (op == "*" && t.IsMatrix() && !IsThin(t)) return "matrixCompMult(" + a + ", " + b + ")";
    // GLSL 1.20 has no % operator, and int matrices are held as floats, whose quotient has a
    // fraction: 7 / 2 is 3.5 and must be cut to 3. Both are done row by row, because fmod and
    // trunc are built for vectors. Division of float matrices needs none of this and falls through
    // to the plain operator.
    if ((op == "%" || (op == "/" && t.base != BaseType::FLOAT)) && t.IsMatrix() && !IsThin(t)) {
      // Row by row, with the vector forms.
      std::string name = "cg_" + std::string(op == "%" ? "mod" : "div") + "_" + TypeName(t);
      std::string f = AddHelper(name, [&] {
        std::vector<std::string> rows;
        Type fr = Type::Vector(BaseType::FLOAT, t.iCols);
        for (int r = 0; r < t.iRows; ++r) {
          std::string x = "a[" + std::to_string(r) + "]", y = "b[" + std::to_string(r) + "]";
          std::string v = op == "%" ? Helper2("fmod", fr) + "(" + x + ", " + y + ")"
                                    : HelperUnary("trunc", fr) + "(" + x + " / " + y + ")";
          rows.push_back(v);
        }
        std::string T = GlslType(t);
        return T + " " + name + "(" + T + " a, " + T + " b) { return " + T + "(" + Join(rows) + "); }\n";
      });
      return f + "(" + a + ", " + b + ")";
    }
    if (op == "/" && IsThin(t) && t.base != BaseType::FLOAT) {
      const Type f = HeldVector(t);
      // The operands are held as float vectors, so the quotient is truncated the way an int
      // division would be.
      return HelperUnary("trunc", f) + "(" + a + " / " + b + ")";
    }
    if (op == "%") {
      // Ints are computed in float and the result is converted back; for a float operand the
      // conversions change nothing.
      Type f = t;
      f.base = BaseType::FLOAT;
      std::string call = Helper2("fmod", f) + "(" + Conversion(a, t, f) + ", " + Conversion(b, t, f) + ")";
      return t.base == BaseType::FLOAT ? call : GlslType(t) + "(" + call + ")";
    }
    if (!t.IsScalar()) {
      // GLSL compares vectors through functions: < and its kin accept scalars only, and == on
      // vectors yields one bool where Cg gives one for each component.
      static const std::map<std::string, std::string> vectorOps = {{"<", "lessThan"},       {">", "greaterThan"},
                                                                   {"<=", "lessThanEqual"}, {">=", "greaterThanEqual"},
                                                                   {"==", "equal"},         {"!=", "notEqual"}};
      auto it = vectorOps.find(op);
      if (it != vectorOps.end()) return it->second + "(" + a + ", " + b + ")";
      // && and || take single bools in GLSL, so vectors go through a helper. Both sides of a
      // vector form are evaluated.
      if (op == "&&" || op == "||") return Helper2(op == "&&" ? "and" : "or", t) + "(" + a + ", " + b + ")";
    }
    return Parenthesized(a, op, b);
  }

  // "(a op b)", built at its length.
  static std::string Parenthesized(const std::string& a, const std::string& op, const std::string& b) {
    std::string s;
    s.reserve(a.size() + op.size() + b.size() + 4);
    s += '(';
    s += a;
    s += ' ';
    s += op;
    s += ' ';
    s += b;
    s += ')';
    return s;
  }

  // --- helpers -------------------------------------------------------------

  // Adds a helper function once; returns its name.
  std::string AddHelper(const std::string& sName, const std::function<std::string()>& body) {
    // The name alone decides whether the helper exists, so it must encode whatever changes the
    // text. The body is built completely before it is appended, so helpers that it adds on the way
    // stand ahead of it in m_helpers, which matters because these have no prototypes.
    if (m_helperNames.insert(sName).second) m_helpers += body();
    return sName;
  }

  std::string Helper2(const std::string& kind, const Type& t) {
    std::string T = GlslType(t);
    std::string name = "cg_" + kind + "_" + T;
    return AddHelper(name, [&]() -> std::string {
      // The quotient is truncated towards zero, so the result takes the sign of a: for -5 and 3 it
      // is -5 - 3 * -1 = -2. GLSL's mod rounds down and would give 1.
      if (kind == "fmod")
        return T + " " + name + "(" + T + " a, " + T + " b) { " + T +
               " q = a / b; return a - b * (sign(q) * floor(abs(q))); }\n";
      std::string body;
      const char* c = kind == "and" ? " && " : " || ";
      // Spells out one operation per component, such as bvec2(a.x && b.x, a.y && b.y).
      for (int i = 0; i < t.iCols; ++i) body += std::string(i ? ", " : "") + "a." + "xyzw"[i] + c + "b." + "xyzw"[i];
      return T + " " + name + "(" + T + " a, " + T + " b) { return " + T + "(" + body + "); }\n";
    });
  }

  std::string Helper3(const std::string& kind, const Type& t, const Type& cond, const Type&) {
    std::string T = GlslType(t), C = GlslType(cond);
    // The result type is enough for the name, since the condition is the bool vector of the same
    // size.
    std::string name = "cg_" + kind + "_" + T;
    return AddHelper(name, [&]() {
      std::string body;
      for (int i = 0; i < t.iCols; ++i) {
        char k = "xyzw"[i];
        body += std::string(i ? ", " : "") + "c." + k + " ? a." + k + " : b." + k;
      }
      return T + " " + name + "(" + C + " c, " + T + " a, " + T + " b) { return " + T + "(" + body + "); }\n";
    });
  }

  // The case for each kind either fills the body of a function from T to T or returns a whole
  // definition, where the result type or the parameters differ. A new kind of the second sort has
  // to return on its own.
  std::string HelperUnary(const std::string& kind, const Type& t) {
    std::string T = GlslType(t);
    std::string name = "cg_" + kind + "_" + T;
    return AddHelper(name, [&]() {
      std::string body;
      if (kind == "cosh")
        body = "return (exp(x) + exp(-x)) * 0.5;";
      else if (kind == "sinh")
        body = "return (exp(x) - exp(-x)) * 0.5;";
      else if (kind == "tanh")
        body = T + " e = exp(2.0 * clamp(x, -40.0, 40.0)); return (e - 1.0) / (e + 1.0);";
      else if (kind == "trunc")
        body = "return sign(x) * floor(abs(x));";
      else if (kind == "round")
        body = "return floor(x + 0.5);";
      else if (kind == "clip") {
        std::string test = t.IsScalar() ? "x < 0.0" : "any(lessThan(x, " + T + "(0.0)))";
        return "void " + name + "(" + T + " x) { if (" + test + ") discard; }\n";
      } else if (kind == "sincos") {
        return "void " + name + "(" + T + " x, out " + T + " s, out " + T + " c) { s = sin(x); c = cos(x); }\n";
      } else if (kind == "isnan") {
        std::string B = GlslType(WithBool(t));
        return B + " " + name + "(" + T + " x) { return " + (t.IsScalar() ? "x != x" : "notEqual(x, x)") + "; }\n";
      } else if (kind == "modf") {
        // The whole part is truncated towards zero and the fraction keeps the sign: -2.5 gives -2
        // and -0.5.
        return T + " " + name + "(" + T + " x, out " + T + " i) { i = sign(x) * floor(abs(x)); return x - i; }\n";
      }
      return T + " " + name + "(" + T + " x) { " + body + " }\n";
    });
  }

  static constexpr const char* FLT_LIMIT = "3.402823466e38";

  // mul with a matrix of one row or column: element by element. A vector
  // is a row on the left and a column on the right.
  std::string ThinProduct(const Type& a, const Type& b, const Type& r) {
    std::string name = "cg_mul_" + TypeName(a) + "_" + TypeName(b);
    return AddHelper(name, [&] {
      // A vector has no row or column count of its own, so its missing dimension is taken as 1. A
      // float3x1 by a float1x3 has three rows, an inner size of 1 and three columns, giving nine
      // products; a float1x3 by a float3 gives one sum of three.
      int rows = a.IsMatrix() ? a.iRows : 1, inner = a.IsMatrix() ? a.iCols : a.Components();
      int cols = b.IsMatrix() ? b.iCols : 1;
      std::vector<std::string> parts;
      // Results are collected row by row, the order in which the held matrix is constructed.
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
          std::string sum;
          for (int k = 0; k < inner; ++k)
            sum += (k ? " + " : "") + ElementOf("a", a, i, k) + " * " + ElementOf("b", b, k, j);
          parts.push_back(sum);
        }
      std::string R = GlslType(r);
      return R + " " + name + "(" + GlslType(a) + " a, " + GlslType(b) + " b) { return " + R + "(" + Join(parts) +
             "); }\n";
    });
  }

  // frexp: the mantissa in [0.5, 1) and the exponent; zero gives zeros.
  std::string Frexp(const Type& t) {
    std::string name = "cg_frexp_" + GlslType(t);
    return AddHelper(name, [&]() -> std::string {
      // For 8, log2 is 3, so k is 4 and the mantissa 0.5. If log2 comes out slightly low, k is 3
      // and the mantissa 1.0, and the two corrections bring it back to 0.5 and 4. Zero is handled
      // first because its logarithm is not finite.
      if (t.IsScalar())
        return "float " + name +
               "(float x, out float e) {\n"
               "  if (x == 0.0) { e = 0.0; return 0.0; }\n"
               "  float k = floor(log2(abs(x))) + 1.0;\n"
               "  float m = x * exp2(-k);\n"
               "  if (abs(m) >= 1.0) { m *= 0.5; k += 1.0; }\n"
               "  if (abs(m) < 0.5) { m *= 2.0; k -= 1.0; }\n"
               "  e = k;\n"
               "  return m;\n"
               "}\n";
      // The vector form calls the scalar one for each component. Asking for it here, while this
      // body is being built, puts its definition first.
      std::string scalar = Frexp(Type::Scalar(BaseType::FLOAT)), T = GlslType(t), body;
      for (int i = 0; i < t.iCols; ++i) {
        char c = "xyzw"[i];
        body += std::string(" m.") + c + " = " + scalar + "(x." + c + ", e." + c + ");";
      }
      return T + " " + name + "(" + T + " x, out " + T + " e) { " + T + " m;" + body + " return m; }\n";
    });
  }

  // Gradient noise of 1 to 3 dimensions: 0 at the integer points, within
  // [-1, 1], smooth between them.
  std::string Noise(int n) {
    std::string name = "cg_noise" + std::to_string(n);
    return AddHelper(name, [&] {
      // The shared gradient function is added while the noise body is built, so it precedes its
      // caller and is written once for the three sizes.
      std::string hash = AddHelper("cg_noise_gradient", [] {
        return std::string(
            "vec3 cg_noise_gradient(vec3 c) {\n"
            "  vec3 h = vec3(dot(c, vec3(127.1, 311.7, 74.7)), dot(c, vec3(269.5, 183.3, 246.1)),\n"
            "                dot(c, vec3(113.5, 271.9, 124.6)));\n"
            "  return fract(sin(h) * 43758.5453) * 2.0 - 1.0;\n"
            "}\n");
      });
      std::string T = n == 1 ? "float" : "vec" + std::to_string(n);
      // Fewer dimensions are padded with zeros so that one algorithm works in three. The padded
      // coordinates have no fraction, so corners along them are not needed.
      std::string widen = n == 1 ? "vec3(p, 0.0, 0.0)" : n == 2 ? "vec3(p, 0.0)" : "p";
      std::string f = "float " + name + "(" + T + " p) {\n  vec3 q = " + widen +
                      ";\n  vec3 i = floor(q), f = q - i;\n  vec3 u = f * f * (3.0 - 2.0 * f);\n";
      // The corners that the dimensions reach: 2, 4 or 8.
      int corners = 1 << n;
      for (int k = 0; k < corners; ++k) {
        // The bits of k give the corner's x, y and z: corner 5 is (1, 0, 1). Corners k and k + 1
        // therefore differ only in x, which is what the pairs in the next loop blend.
        std::string c = "vec3(" + std::string(k & 1 ? "1.0" : "0.0") + ", " + (k & 2 ? "1.0" : "0.0") + ", " +
                        (k & 4 ? "1.0" : "0.0") + ")";
        f += "  float d" + std::to_string(k) + " = dot(" + hash + "(i + " + c + "), f - " + c + ");\n";
      }
      for (int k = 0; k < corners; k += 2)
        f += "  float x" + std::to_string(k) + " = mix(d" + std::to_string(k) + ", d" + std::to_string(k + 1) +
             ", u.x);\n";
      std::string r;
      if (n == 1) r = "x0";
      if (n == 2) r = "mix(x0, x2, u.y)";
      if (n == 3) r = "mix(mix(x0, x2, u.y), mix(x4, x6, u.y), u.z)";
      // Each corner adds at most its distance: scale into [-1, 1].
      const char* scale = n == 1 ? "1.0" : n == 2 ? "0.7071068" : "0.5773503";
      return f + "  return clamp(" + r + " * " + scale + ", -1.0, 1.0);\n}\n";
    });
  }

  std::string Determinant(int n) {
    // Works on the held matrix directly, since a matrix and its transpose have the same
    // determinant. The 4x4 form pairs 2x2 determinants of the first two rows with those of the
    // last two.
    std::string name = "cg_determinant" + std::to_string(n);
    return AddHelper(name, [&]() -> std::string {
      if (n == 2) return "float " + name + "(mat2 m) { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }\n";
      if (n == 3) return "float " + name + "(mat3 m) { return dot(m[0], cross(m[1], m[2])); }\n";
      return "float " + name +
             "(mat4 m) {\n"
             "  float b00 = m[0][0] * m[1][1] - m[0][1] * m[1][0], b01 = m[0][0] * m[1][2] - m[0][2] * m[1][0];\n"
             "  float b02 = m[0][0] * m[1][3] - m[0][3] * m[1][0], b03 = m[0][1] * m[1][2] - m[0][2] * m[1][1];\n"
             "  float b04 = m[0][1] * m[1][3] - m[0][3] * m[1][1], b05 = m[0][2] * m[1][3] - m[0][3] * m[1][2];\n"
             "  float b06 = m[2][0] * m[3][1] - m[2][1] * m[3][0], b07 = m[2][0] * m[3][2] - m[2][2] * m[3][0];\n"
             "  float b08 = m[2][0] * m[3][3] - m[2][3] * m[3][0], b09 = m[2][1] * m[3][2] - m[2][2] * m[3][1];\n"
             "  float b10 = m[2][1] * m[3][3] - m[2][3] * m[3][1], b11 = m[2][2] * m[3][3] - m[2][3] * m[3][2];\n"
             "  return b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;\n"
             "}\n";
    });
  }

  std::string Lit() {
    // The specular term is zero when either dot product is negative, so pow never sees a negative
    // base.
    return AddHelper("cg_lit", [] {
      return std::string(
          "vec4 cg_lit(float nl, float nh, float m) {\n"
          "  float s = (nl < 0.0 || nh < 0.0) ? 0.0 : pow(nh, m);\n"
          "  return vec4(1.0, max(nl, 0.0), s, 1.0);\n"
          "}\n");
    });
  }

  // --- the standard library ------------------------------------------------

  // The componentwise functions, of arguments a whose first has the type t0;
  // "" for the others.
  std::string Componentwise(Intrinsic id, const std::vector<std::string>& a, const Type& t0) {
    // The arguments must already be float scalars or vectors of matching shape. IntrinsicCall,
    // MatrixRows and the int path all pass through here, so a function added to this switch works
    // for matrices as well; the empty string sends the rest to OtherIntrinsic.
    auto call = [&](const std::string& f) { return f + "(" + Join(a) + ")"; };
    switch (id) {
      case Intrinsic::ABS: return call("abs");
      case Intrinsic::ACOS: return call("acos");
      case Intrinsic::ASIN: return call("asin");
      case Intrinsic::ATAN: return call("atan");
      case Intrinsic::CEIL: return call("ceil");
      case Intrinsic::COS: return call("cos");
      case Intrinsic::DDX: return call("dFdx");
      case Intrinsic::DDY: return call("dFdy");
      case Intrinsic::FWIDTH: return call("fwidth");
      case Intrinsic::DEGREES: return call("degrees");
      case Intrinsic::RADIANS: return call("radians");
      case Intrinsic::EXP: return call("exp");
      case Intrinsic::EXP2: return call("exp2");
      case Intrinsic::FLOOR: return call("floor");
      case Intrinsic::FRAC: return call("fract");
      case Intrinsic::LOG: return call("log");
      case Intrinsic::LOG2: return call("log2");
      // GLSL has no base 10 logarithm, so log2 is scaled by log10(2): for 1000 it is 9.966 *
      // 0.30103 = 3.
      case Intrinsic::LOG10: return "(log2(" + a[0] + ") * 0.301029996)";
      case Intrinsic::RSQRT: return call("inversesqrt");
      case Intrinsic::SIGN: return call("sign");
      case Intrinsic::SIN: return call("sin");
      case Intrinsic::SQRT: return call("sqrt");
      case Intrinsic::TAN: return call("tan");
      case Intrinsic::SATURATE: return "clamp(" + a[0] + ", 0.0, 1.0)";
      case Intrinsic::COSH: return call(HelperUnary("cosh", t0));
      case Intrinsic::SINH: return call(HelperUnary("sinh", t0));
      case Intrinsic::TANH: return call(HelperUnary("tanh", t0));
      case Intrinsic::TRUNC: return call(HelperUnary("trunc", t0));
      case Intrinsic::ROUND: return call(HelperUnary("round", t0));
      // GLSL overloads atan, and the form with two arguments is Cg's atan2.
      case Intrinsic::ATAN2: return call("atan");
      case Intrinsic::FMOD: return call(Helper2("fmod", t0));
      case Intrinsic::POW: return call("pow");
      case Intrinsic::STEP: return call("step");
      case Intrinsic::MIN: return call("min");
      case Intrinsic::MAX: return call("max");
      case Intrinsic::LDEXP: return "(" + a[0] + " * exp2(" + a[1] + "))";
      case Intrinsic::LERP: return call("mix");
      case Intrinsic::CLAMP: return call("clamp");
      case Intrinsic::SMOOTHSTEP: return call("smoothstep");
      default: return "";
    }
  }

  // A componentwise function of matrices: a function that applies it row by
  // row; scalar arguments go to every row.
  std::string MatrixRows(const Expr& e) {
    const Type& m = e.type;
    Type row = Type::Vector(BaseType::FLOAT, m.iCols);
    // The letters tell matrix arguments from scalar ones, so a clamp between two scalars and a
    // clamp between two matrices get different helpers for the same result type.
    std::string params, key = std::string(IntrinsicName(e.intrinsic)) + "_" + GlslType(m);
    for (size_t i = 0; i < e.operands.size(); ++i) {
      const Type& t = e.operands[i]->type;
      params += std::string(i ? ", " : "") + GlslType(t) + " p" + std::to_string(i);
      key += t.IsMatrix() ? "_m" : "_s";
    }
    std::string name = "cg_" + key;
    return AddHelper(name, [&] {
      std::vector<std::string> rows;
      for (int r = 0; r < m.iRows; ++r) {
        std::vector<std::string> args;
        for (size_t i = 0; i < e.operands.size(); ++i) {
          std::string p = "p" + std::to_string(i);
          // A scalar is widened to a vector for each row, because not all GLSL functions mix
          // vectors with scalars.
          args.push_back(e.operands[i]->type.IsMatrix() ? p + "[" + std::to_string(r) + "]"
                                                        : GlslType(row) + "(" + p + ")");
        }
        rows.push_back(Componentwise(e.intrinsic, args, row));
      }
      return GlslType(m) + " " + name + "(" + params + ") { return " + GlslType(m) + "(" + Join(rows) + "); }\n";
    });
  }

  std::string IntrinsicCall(const Expr& e) {
    std::vector<std::string> a = Operands(e);
    const Type& t0 = e.operands.empty() ? e.type : e.operands[0]->type;
    auto call = [&](const std::string& f) { return f + "(" + Join(a) + ")"; };
    bool bProduct = e.intrinsic == Intrinsic::MUL || e.intrinsic == Intrinsic::DOT;
    // Tested before the componentwise int path, since Componentwise knows neither of these
    // functions and would return an empty string.
    if (e.iVariant == VARIANT_INT_RESULT && bProduct) {
      // Of ints: the operands are floats already.
      Type ft = WithBase(e.type, BaseType::FLOAT);
      return Conversion(OtherIntrinsic(e, a, t0), ft, e.type);
    }
    // Lookups must skip the tests in this block: iVariant holds flags for them, and
    // VARIANT_TEX_SHADOW and VARIANT_TEX_DERIVATIVES have the same values, 1 and 2, as
    // VARIANT_INT_RESULT and VARIANT_MATRIX_ROWS.
    if (!IsTextureLookup(e.intrinsic)) {
      if (e.iVariant == VARIANT_INT_RESULT) {
        // GLSL 1.20 has these for floats only; exact for ints below 2^24.
        std::vector<std::string> f;
        for (size_t i = 0; i < a.size(); ++i) {
          const Type& t = e.operands[i]->type;
          f.push_back(Conversion(a[i], t, WithBase(t, BaseType::FLOAT)));
        }
        Type ft = WithBase(e.type, BaseType::FLOAT);
        // Computed in float and converted back, so max of the ints 3 and 5 becomes
        // int(max(float(a), float(b))).
        return Conversion(Componentwise(e.intrinsic, f, ft), ft, e.type);
      }
      if (e.iVariant == VARIANT_MATRIX_ROWS && IsThin(e.type)) {
        // Held as a vector: the vector form, scalars widened.
        const Type v = HeldVector(e.type);
        std::vector<std::string> w;
        for (size_t i = 0; i < a.size(); ++i)
          w.push_back(e.operands[i]->type.IsMatrix() ? a[i] : Conversion(a[i], Type::Scalar(BaseType::FLOAT), v));
        // No helper is needed, as the vector form applies to the held value directly.
        return Componentwise(e.intrinsic, w, v);
      }
      if (e.iVariant == VARIANT_MATRIX_ROWS) return call(MatrixRows(e));
      std::string c = Componentwise(e.intrinsic, a, t0);
      if (!c.empty()) return c;
    }
    return OtherIntrinsic(e, a, t0);
  }

  // The functions that are not componentwise, in float.
  std::string OtherIntrinsic(const Expr& e, const std::vector<std::string>& a, const Type& t0) {
    auto call = [&](const std::string& f) { return f + "(" + Join(a) + ")"; };
    switch (e.intrinsic) {
      case Intrinsic::NORMALIZE: return call("normalize");
      case Intrinsic::REFLECT: return call("reflect");
      case Intrinsic::REFRACT: return call("refract");
      case Intrinsic::FACEFORWARD: return call("faceforward");
      // The scalar cases here and below reduce to plain arithmetic: a dot of two floats is their
      // product, a length the absolute value.
      case Intrinsic::DOT: return t0.IsScalar() ? "(" + a[0] + " * " + a[1] + ")" : call("dot");
      case Intrinsic::LENGTH: return t0.IsScalar() ? "abs(" + a[0] + ")" : call("length");
      case Intrinsic::DISTANCE: return t0.IsScalar() ? "abs(" + a[0] + " - " + a[1] + ")" : call("distance");
      case Intrinsic::CROSS: return call("cross");
      case Intrinsic::MUL: {
        const Type& t1 = e.operands[1]->type;
        // Thin matrices are vectors in GLSL, whose * would multiply element by element, so the
        // product is written out. It is also needed when just the result is thin.
        if (IsThin(t0) || IsThin(t1) || IsThin(e.type))
          return call(ThinProduct(t0, t1, WithBase(e.type, BaseType::FLOAT)));
        // The order is swapped because both are held transposed. For mul(M, v), "v * M" takes the
        // dot product of v with each GLSL column of M, which are the Cg rows, as wanted.
        if (t0.IsMatrix() || t1.IsMatrix()) return "(" + a[1] + " * " + a[0] + ")";
        if (t0.IsScalar()) return "(" + a[0] + " * " + a[1] + ")";
        // Two vectors are a row times a column, so the product is a single number.
        return call("dot");
      }
      // A thin matrix and its transpose are held alike.
      case Intrinsic::TRANSPOSE: return IsThin(t0) ? a[0] : call("transpose");
      case Intrinsic::DETERMINANT: return t0.iRows == 1 ? a[0] : call(Determinant(t0.iRows));
      // GLSL's any and all accept bool vectors only; for one bool the value itself is the answer.
      case Intrinsic::ANY: return t0.IsScalar() ? a[0] : call("any");
      case Intrinsic::ALL: return t0.IsScalar() ? a[0] : call("all");
      case Intrinsic::LIT: return call(Lit());
      case Intrinsic::SINCOS: return call(HelperUnary("sincos", t0));
      case Intrinsic::MODF: return call(HelperUnary("modf", t0));
      case Intrinsic::CLIP: return call(HelperUnary("clip", t0));
      // The largest finite float bounds the finite ones; a NaN is unequal
      // to itself.
      case Intrinsic::ISFINITE:
        return t0.IsScalar() ? "(abs(" + a[0] + ") <= " + FLT_LIMIT + ")"
                             : "lessThanEqual(abs(" + a[0] + "), " + GlslType(t0) + "(" + FLT_LIMIT + "))";
      case Intrinsic::ISINF:
        return t0.IsScalar() ? "(abs(" + a[0] + ") > " + FLT_LIMIT + ")"
                             : "greaterThan(abs(" + a[0] + "), " + GlslType(t0) + "(" + FLT_LIMIT + "))";
      case Intrinsic::ISNAN: return call(HelperUnary("isnan", t0));
      case Intrinsic::FREXP: return call(Frexp(t0));
      case Intrinsic::NOISE: return call(Noise(t0.iCols));
      default: break;
    }
    if (IsTextureLookup(e.intrinsic)) return Texture(e, a);
    return "";
  }

  std::string Texture(const Expr& e, const std::vector<std::string>& a) {
    // The dimension number indexes the tables below: 1 to 3 for the plain ones, 4 for cube and 5
    // for rectangle textures. An empty entry marks a combination that has no function.
    int dims = TextureDims(e.intrinsic);
    TexForm form = TextureForm(e.intrinsic);
    static const char* const plain[] = {"", "texture1D", "texture2D", "texture3D", "textureCube", "texture2DRect"};
    static const char* const lod[] = {"", "texture1DLod", "texture2DLod", "texture3DLod", "textureCubeLod", ""};
    static const char* const grad[] = {
        "", "texture1DGradARB", "texture2DGradARB", "texture3DGradARB", "textureCubeGradARB", "texture2DRectGradARB"};
    std::string s = a[0], c = a[1];
    // The order of these tests matters: the flags can be combined, and the offset functions look
    // at the shadow and derivative flags themselves, so offsets must be taken before the cases
    // that test those flags alone.
    if (form == TexForm::FETCH) return TexelFetch(e, a);
    if (e.iVariant & VARIANT_TEX_OFFSET) return TextureWithOffset(e, a);
    if ((e.iVariant & VARIANT_TEX_DERIVATIVES) && (e.iVariant & VARIANT_TEX_SHADOW)) {
      m_extensions.insert("GL_EXT_gpu_shader4");
      static const char* const shadowGrad[] = {"", "shadow1DGrad", "shadow2DGrad", "", "", "shadow2DRectGrad"};
      // Cg compares a 1D shadow map with (s, depth), while GLSL wants the depth third with an
      // unused second coordinate, hence the 0.0.
      if (dims == 1) c = "vec3(" + c + ".x, 0.0, " + c + ".y)";
      return std::string(shadowGrad[dims]) + "(" + s + ", " + c + ", " + a[2] + ", " + a[3] + ")";
    }
    if (e.iVariant & VARIANT_TEX_DERIVATIVES) {
      m_extensions.insert("GL_ARB_shader_texture_lod");
      return std::string(grad[dims]) + "(" + s + ", " + c + ", " + a[2] + ", " + a[3] + ")";
    }
    bool bShadow = (e.iVariant & VARIANT_TEX_SHADOW) != 0;
    if (form == TexForm::PLAIN) {
      if (!bShadow) return std::string(plain[dims]) + "(" + s + ", " + c + ")";
      if (dims == 1) {
        // A helper rearranges the coordinate because it is read twice; the caller's expression is
        // thereby evaluated once.
        return AddHelper(
                   "cg_shadow1D",
                   [] {
                     return std::string(
                         "vec4 cg_shadow1D(sampler1DShadow s, vec2 c) { return shadow1D(s, vec3(c.x, 0.0, c.y)); }\n");
                   }) +
               "(" + s + ", " + c + ")";
      }
      return std::string(dims == 2 ? "shadow2D" : "shadow2DRect") + "(" + s + ", " + c + ")";
    }
    if (form == TexForm::PROJ) {
      // A cube map is looked up by direction, and dividing by the fourth component does not change
      // that, so it is dropped.
      if (dims == 4) return "textureCube(" + s + ", " + c + ".xyz)";
      if (!bShadow) return std::string(plain[dims]) + "Proj(" + s + ", " + c + ")";
      if (dims == 1) {
        return AddHelper("cg_shadow1DProj",
                         [] {
                           // Here the third component is the divisor and moves to the fourth
                           // place: (s, depth, q) becomes (s, 0, depth, q).
                           return std::string(
                               "vec4 cg_shadow1DProj(sampler1DShadow s, vec3 c) { return shadow1DProj(s, vec4(c.x, "
                               "0.0, c.y, c.z)); }\n");
                         }) +
               "(" + s + ", " + c + ")";
      }
      return std::string(dims == 2 ? "shadow2DProj" : "shadow2DRectProj") + "(" + s + ", " + c + ")";
    }
    static const char* const samplerTypes[] = {"", "sampler1D", "sampler2D", "sampler3D", "samplerCube", ""};
    static const char* const coords[] = {"", ".x", ".xy", ".xyz", ".xyz", ""};
    // What remains is the lookups with a bias or a level, which Cg passes in the coordinate's
    // fourth component and GLSL as an argument of its own. The helper splits the two without
    // evaluating the coordinate twice.
    std::string name = std::string("cg_") + IntrinsicName(e.intrinsic);
    // Vertex shaders have the functions with an explicit level built in; in a fragment shader they
    // come from the extension.
    if (form == TexForm::LOD && m_stage == Stage::FRAGMENT) m_extensions.insert("GL_ARB_shader_texture_lod");
    AddHelper(name, [&] {
      std::string f = form == TexForm::LOD ? lod[dims] : plain[dims];
      return "vec4 " + name + "(" + samplerTypes[dims] + " s, vec4 c) { return " + f + "(s, c" + coords[dims] +
             ", c.w); }\n";
    });
    return name + "(" + s + ", " + c + ")";
  }

  // GLSL takes texel offsets as constant expressions only: the offset's
  // value as a literal, for the name and the body of a function of its own.
  bool ConstantOffset(const Expr& e, std::string& sValue, std::string& sKey) {
    const Expr& off = *e.operands.back();
    std::vector<double> v;
    // On false the error has been reported and the strings are not to be used; the callers return
    // a placeholder vector.
    if (!EvaluateConstant(off, v)) {
      Error(off.loc, std::string("the texel offset of ") + IntrinsicName(e.intrinsic) + " must be a constant");
      return false;
    }
    std::vector<std::string> parts;
    sKey.clear();
    for (double d : v) {
      int k = static_cast<int>(d);
      parts.push_back(std::to_string(k));
      // A minus sign cannot stand in an identifier, so it is written as m: (-1, 2) gives the value
      // ivec2(-1, 2) and the key _m1_2.
      sKey += "_" + std::string(k < 0 ? "m" : "") + std::to_string(k < 0 ? -k : k);
    }
    sValue = parts.size() == 1 ? parts[0] : "ivec" + std::to_string(parts.size()) + "(" + Join(parts) + ")";
    return true;
  }

  // A lookup as a function of its own that takes the sampler, the
  // coordinate and the derivatives once each; body is its return value.
  std::string LookupHelper(const Expr& e, const std::vector<std::string>& a, const std::string& sName,
                           const std::string& sBody) {
    // The name passed in has to tell apart the dimensions, the flags, the offset and the
    // coordinate type, because an existing helper of that name is reused without a look at its
    // body.
    AddHelper(sName, [&] {
      // The lookup tells the sampler's type: its dimensions, and a shadow
      // sampler for a depth comparison.
      static const BaseType kinds[] = {BaseType::ERROR,     BaseType::SAMPLER1D,   BaseType::SAMPLER2D,
                                       BaseType::SAMPLER3D, BaseType::SAMPLERCUBE, BaseType::SAMPLERRECT};
      std::string params = SamplerName(kinds[TextureDims(e.intrinsic)], (e.iVariant & VARIANT_TEX_SHADOW) != 0) +
                           " s, " + GlslType(e.operands[1]->type) + " c";
      if (e.iVariant & VARIANT_TEX_DERIVATIVES)
        params += ", " + GlslType(e.operands[2]->type) + " dx, " + GlslType(e.operands[3]->type) + " dy";
      return "vec4 " + sName + "(" + params + ") { return " + sBody + "; }\n";
    });
    std::string args = a[0] + ", " + a[1];
    if (e.iVariant & VARIANT_TEX_DERIVATIVES) args += ", " + a[2] + ", " + a[3];
    return sName + "(" + args + ")";
  }

  // texNDfetch(s, int4(x, y, z, level)): GL_EXT_gpu_shader4's texel fetches.
  std::string TexelFetch(const Expr& e, const std::vector<std::string>& a) {
    int dims = TextureDims(e.intrinsic);
    m_extensions.insert("GL_EXT_gpu_shader4");
    static const char* const names[] = {"", "1D", "2D", "3D", "", "2DRect"};
    static const char* const coords[] = {"", "c.x", "c.xy", "c.xyz", "", "c.xy"};
    std::string fetch = std::string("texelFetch") + names[dims], args = std::string("s, ") + coords[dims];
    // Rectangle textures have a single level, so their fetch takes none. For a 2D texture the
    // helper's body reads texelFetch2D(s, c.xy, c.w).
    if (dims != 5) args += ", c.w";
    std::string name = std::string("cg_") + IntrinsicName(e.intrinsic);
    if (e.iVariant & VARIANT_TEX_OFFSET) {
      std::string value, key;
      if (!ConstantOffset(e, value, key)) return "vec4(0.0)";
      fetch += "Offset";
      args += ", " + value;
      // The offset is part of the body as a literal, so each distinct offset needs a helper of its
      // own.
      name += "_offset" + key;
    }
    return LookupHelper(e, a, name, fetch + "(" + args + ")");
  }

  // Lookups with a texel offset, the last argument: GL_EXT_gpu_shader4's
  // functions, which take the offset as a constant expression.
  std::string TextureWithOffset(const Expr& e, const std::vector<std::string>& a) {
    int dims = TextureDims(e.intrinsic);
    TexForm form = TextureForm(e.intrinsic);
    std::string o, key;
    if (!ConstantOffset(e, o, key)) return "vec4(0.0)";
    m_extensions.insert("GL_EXT_gpu_shader4");
    static const char* const names[] = {"", "1D", "2D", "3D", "Cube", "2DRect"};
    bool bShadow = (e.iVariant & VARIANT_TEX_SHADOW) != 0;
    bool bDerivatives = (e.iVariant & VARIANT_TEX_DERIVATIVES) != 0;
    std::string base = (bShadow ? "shadow" : "texture") + std::string(names[dims]);
    std::string c = "c";
    if (bShadow && dims == 1) {
      // Cg's (s, depth) coordinate is GLSL's (s, 0, depth).
      c = form == TexForm::PROJ ? "vec4(c.x, 0.0, c.yz)" : "vec3(c.x, 0.0, c.y)";
    }
    static const char* const coords[] = {"", ".x", ".xy", ".xyz", ".xyz", ".xy"};
    std::string body;
    if (bDerivatives) {
      body = base + "GradOffset(s, " + c + ", dx, dy, " + o + ")";
    } else {
      switch (form) {
        case TexForm::PLAIN: body = base + "Offset(s, " + c + ", " + o + ")"; break;
        case TexForm::PROJ: body = base + "ProjOffset(s, " + c + ", " + o + ")"; break;
        // The extension's functions take the offset before the optional bias but after the level,
        // which is why the arguments change places between this case and the next.
        case TexForm::BIAS: body = base + "Offset(s, c" + coords[dims] + ", " + o + ", c.w)"; break;
        case TexForm::LOD:
          if (m_stage == Stage::FRAGMENT) m_extensions.insert("GL_ARB_shader_texture_lod");
          body = base + "LodOffset(s, c" + coords[dims] + ", c.w, " + o + ")";
          break;
        case TexForm::FETCH: break;
      }
    }
    // Flags, offset and coordinate type each change the body or the parameters and so go into the
    // name.
    std::string name = std::string("cg_") + IntrinsicName(e.intrinsic) + (bShadow ? "_shadow" : "") +
                       (bDerivatives ? "_grad" : "") + "_offset" + key + "_" + GlslType(e.operands[1]->type);
    return LookupHelper(e, a, name, body);
  }

  // --- the entry point -----------------------------------------------------

  bool InputBinding(const std::string& sSemantic, Binding& b) {
    std::string n;
    int i;
    SplitSemantic(sSemantic, n, i);
    Type v4 = Type::Vector(BaseType::FLOAT, 4), v3 = Type::Vector(BaseType::FLOAT, 3),
         f1 = Type::Scalar(BaseType::FLOAT);
    if (m_stage == Stage::VERTEX) {
      if ((n == "POSITION" && i == 0))
        b = {"gl_Vertex", v4};
      else if (n == "NORMAL" && i == 0)
        b = {"gl_Normal", v3};
      else if ((n == "COLOR" && i == 0) || n == "DIFFUSE")
        b = {"gl_Color", v4};
      else if ((n == "COLOR" && i == 1) || n == "SPECULAR")
        b = {"gl_SecondaryColor", v4};
      else if (n == "TEXCOORD" && i < 8)
        b = {"gl_MultiTexCoord" + std::to_string(i), v4};
      else if (n == "FOGCOORD" && i == 0)
        b = {"gl_FogCoord", f1};
      else if ((n == "ATTR" && i < 16) || n == "TANGENT" || n == "BINORMAL" || n == "BLENDWEIGHT" ||
               n == "BLENDINDICES") {
        // Named attributes are mapped to fixed generic locations, so TANGENT and ATTR14 are the
        // same input and share a_attr14.
        int loc = n == "ATTR" ? i : n == "TANGENT" ? 14 : n == "BINORMAL" ? 15 : n == "BLENDWEIGHT" ? 1 : 7;
        std::string name = "a_attr" + std::to_string(loc);
        bool bNew = true;
        // Each location is declared and listed once, even if several parameters or fields read it.
        // The declaration joins m_uniforms, which is still open because Run joins the texts after
        // EmitMain.
        for (auto& a : m_attributes) bNew &= a.first != loc;
        if (bNew) {
          m_attributes.push_back({loc, name});
          m_uniforms += "attribute vec4 " + name + ";\n";
        }
        b = {name, v4};
      } else {
        return false;
      }
      return true;
    }
    if ((n == "COLOR" || n == "COL") && i == 0)
      b = {"gl_Color", v4};
    else if ((n == "COLOR" || n == "COL") && i == 1)
      b = {"gl_SecondaryColor", v4};
    else if ((n == "TEXCOORD" || n == "TEX") && i < 8)
      b = {"gl_TexCoord[" + std::to_string(i) + "]", v4};
    else if ((n == "WPOS" || n == "POSITION") && i == 0)
      b = {"gl_FragCoord", v4};
    else if ((n == "FOG" || n == "FOGC") && i == 0)
      b = {"gl_FogFragCoord", f1};
    else if (n == "FACE" && i == 0)
      b = {"(gl_FrontFacing ? 1.0 : -1.0)", f1};
    else
      return false;
    return true;
  }

  // The counterpart for outputs; synonyms such as COL and COLOR lead to the same built-in, which
  // is how BindOutput notices that one is written twice.
  bool OutputBinding(const std::string& sSemantic, Binding& b) {
    std::string n;
    int i;
    SplitSemantic(sSemantic, n, i);
    Type v4 = Type::Vector(BaseType::FLOAT, 4), f1 = Type::Scalar(BaseType::FLOAT);
    if (m_stage == Stage::VERTEX) {
      if ((n == "POSITION" || n == "HPOS") && i == 0)
        b = {"gl_Position", v4};
      else if ((n == "COLOR" || n == "COL") && i == 0)
        b = {"gl_FrontColor", v4};
      else if ((n == "COLOR" || n == "COL") && i == 1)
        b = {"gl_FrontSecondaryColor", v4};
      else if (n == "BCOL" && i == 0)
        b = {"gl_BackColor", v4};
      else if (n == "BCOL" && i == 1)
        b = {"gl_BackSecondaryColor", v4};
      else if ((n == "TEXCOORD" || n == "TEX") && i < 8)
        b = {"gl_TexCoord[" + std::to_string(i) + "]", v4};
      else if ((n == "FOG" || n == "FOGC") && i == 0)
        b = {"gl_FogFragCoord", f1};
      else if ((n == "PSIZE" || n == "PSIZ") && i == 0)
        b = {"gl_PointSize", f1};
      else
        return false;
      return true;
    }
    if ((n == "COLOR" || n == "COL") && i < 4)
      b = {i == 0 ? "gl_FragColor" : "gl_FragData[" + std::to_string(i) + "]", v4};
    else if ((n == "DEPTH" || n == "DEPR") && i == 0)
      b = {"gl_FragDepth", f1};
    else
      return false;
    return true;
  }

  // A built-in's value as a variable of type to: truncated, or filled up
  // with (0, 0, 0, 1).
  std::string FromBuiltin(const std::string& s, const Type& from, const Type& to) {
    // A float4 built-in read as a float2 gives s.xy. The three components of gl_Normal read as a
    // float4 give vec4(gl_Normal, 1.0), and a fog coordinate read as a float3 gives vec3(s, 0.0,
    // 0.0): the fill is chosen by component position.
    int k = from.Components(), m = to.Components();
    std::string v = s;
    if (m < k) {
      v = s + "." + std::string("xyzw").substr(0, m);
    } else if (m > k) {
      static const char* const fill[] = {"0.0", "0.0", "0.0", "1.0"};
      std::vector<std::string> parts = {s};
      for (int c = k; c < m; ++c) parts.push_back(fill[c]);
      v = "vec" + std::to_string(m) + "(" + Join(parts) + ")";
    }
    if (to.base != BaseType::FLOAT) v = GlslType(to) + "(" + v + ")";
    return v;
  }

  // A value of type from for a built-in of type to.
  std::string ToBuiltin(const std::string& s, const Type& from, const Type& to) {
    // Made float at its own size first, because the filling in FromBuiltin works on floats. A
    // float3 colour then gets 1.0 as its alpha, and a float4 bound to depth is cut to its x.
    Type f = from;
    f.base = BaseType::FLOAT;
    std::string v = from.base == BaseType::FLOAT ? s : GlslType(f) + "(" + s + ")";
    return FromBuiltin(v, f, to);
  }

  // Reports and returns false for a type that has no place in a built-in. Structs that reach it
  // are those that could not be split into fields.
  bool CheckVarying(const Type& t, const std::string& sWhat, SourceLoc loc) {
    if (t.IsArray() || t.HoldsSampler() || t.IsMatrix() || t.IsVoid() || t.IsStruct()) {
      Error(loc, sWhat + " of type " + TypeName(t) + " cannot be bound to a semantic");
      return false;
    }
    return true;
  }

  // Varyings without a binding semantic, used or not, take in declaration
  // order the lowest texture coordinates that no semantic of the program's
  // inputs (outputs) names, so that a vertex and a fragment program that
  // share a struct agree. One that cannot be bound is an error if the
  // program uses it and is left out if not.
  void NoteTexcoords(const Type& t, const std::string& sSemantic, std::set<int>& named) {
    // Runs over parameters and the return value before one is bound. A struct with a semantic of
    // its own is noted by that semantic and not by its fields.
    if (t.IsStruct() && sSemantic.empty()) {
      for (const StructField& f : t.pStruct->fields) NoteTexcoords(f.type, f.sSemantic, named);
      return;
    }
    std::string n;
    int i;
    SplitSemantic(sSemantic, n, i);
    if (n == "TEXCOORD" || n == "TEX") named.insert(i);
  }

  // "" when none is left, or when the varying cannot be bound.
  std::string FreeTexcoord(std::set<int>& taken, const Type& t, bool bInput) {
    if (t.IsArray() || t.HoldsSampler() || t.IsMatrix() || t.IsVoid()) return "";
    // Texture coordinates are not outputs of a fragment program, so nothing can be given out
    // there.
    if (!bInput && m_stage == Stage::FRAGMENT) return "";
    // A successful insert both finds and takes the coordinate. With TEXCOORD0 named by another
    // field, two unbound ones get 1 and 2.
    for (int i = 0; i < 8; ++i)
      if (taken.insert(i).second) return "TEXCOORD" + std::to_string(i);
    return "";
  }

  // The semantic of a varying, its own or a free texture coordinate; "" to
  // leave it out.
  std::string VaryingSemantic(const std::string& sSemantic, const Type& t, bool bInput, bool bUsed,
                              const std::string& sWhat, SourceLoc loc) {
    if (!sSemantic.empty()) return sSemantic;
    std::string s = FreeTexcoord(bInput ? m_inputTexcoords : m_outputTexcoords, t, bInput);
    // CheckVarying reports an unsuitable type itself, and the test then stops before the second
    // message; only a varying that is used leads to either.
    if (s.empty() && bUsed && CheckVarying(t, sWhat, loc))
      Error(loc, sWhat + " needs a binding semantic" +
                     (bInput || m_stage == Stage::VERTEX ? ": no texture coordinate is left for it" : ""));
    return s;
  }

  // A struct bound to a semantic as a whole: its one field takes it. When
  // every field has a semantic of its own, the struct's is ignored.
  enum class WholeStruct { NO, ONE_FIELD, FIELDS };
  WholeStruct StructWithSemantic(const Type& t, const std::string& sSemantic, const std::string& sWhat, SourceLoc loc) {
    if (!t.IsStruct() || sSemantic.empty()) return WholeStruct::NO;
    const auto& fields = t.pStruct->fields;
    bool bAllBound = !fields.empty();
    // One field without a semantic is enough to make this false, and then the struct must have
    // exactly one field to take the semantic for itself.
    for (const StructField& f : fields) bAllBound &= !f.sSemantic.empty();
    if (bAllBound) return WholeStruct::FIELDS;
    if (fields.size() != 1) {
      Error(loc, sWhat + " of type " + TypeName(t) + " cannot be bound to the one semantic " + sSemantic);
      return WholeStruct::NO;
    }
    return WholeStruct::ONE_FIELD;
  }

  using BindVarying =
      std::function<void(const std::string& sPath, const Type& t, const std::string& sSemantic, SourceLoc loc)>;

  // Walks a varying down to the values that take a semantic: a struct
  // without one field by field, a struct of one field bound as a whole
  // through its field; then binds each.
  void ForEachVarying(const std::string& sPath, const Type& t, const std::string& sGivenSemantic,
                      const std::string& sWhat, SourceLoc loc, bool bUsed, bool bInput, const BindVarying& bind) {
    // The path is GLSL text such as t_0.f_pos, ready for use on either side of an assignment.
    WholeStruct whole = StructWithSemantic(t, sGivenSemantic, sWhat, loc);
    if (whole == WholeStruct::ONE_FIELD) {
      const StructField& f = t.pStruct->fields[0];
      // The given semantic moves down to the only field, so nested structs of one field are
      // followed to the value inside.
      return ForEachVarying(sPath + ".f_" + f.sName, f.type, sGivenSemantic, sWhat, loc, bUsed, bInput, bind);
    }
    if (t.IsStruct() && (sGivenSemantic.empty() || whole == WholeStruct::FIELDS)) {
      for (const StructField& f : t.pStruct->fields)
        ForEachVarying(sPath + ".f_" + f.sName, f.type, f.sSemantic, "the field \"" + f.sName + "\"", f.loc, f.bUsed,
                       bInput, bind);
      return;
    }
    std::string sSemantic = VaryingSemantic(sGivenSemantic, t, bInput, bUsed, sWhat, loc);
    // An empty semantic means that the varying is left out; an input then stays unset in its
    // temporary, and an output is not written.
    if (sSemantic.empty() || !CheckVarying(t, sWhat, loc)) return;
    bind(sPath, t, sSemantic, loc);
  }

  std::string StageName() const { return m_stage == Stage::VERTEX ? "vertex" : "fragment"; }

  void ReadInput(std::string& out, const std::string& sPath, const Type& t, const std::string& sSemantic,
                 const std::string& sWhat, SourceLoc loc, bool bUsed) {
    // Writes its assignments at once, since inputs must be set before the entry is called.
    ForEachVarying(sPath, t, sSemantic, sWhat, loc, bUsed, true,
                   [&](const std::string& path, const Type& type, const std::string& semantic, SourceLoc where) {
                     Binding b;
                     if (!InputBinding(semantic, b)) {
                       Error(where, semantic + " is not an input semantic of " + StageName() + " programs");
                       return;
                     }
                     out += "  " + path + " = " + FromBuiltin(b.sExpr, b.type, type) + ";\n";
                   });
  }

  void WriteOutput(const std::string& sPath, const Type& t, const std::string& sSemantic, const std::string& sWhat,
                   SourceLoc loc, bool bUsed) {
    // Produces no code yet: BindOutput records the assignments, and EmitMain writes them after the
    // call, when the values exist.
    ForEachVarying(sPath, t, sSemantic, sWhat, loc, bUsed, false,
                   [&](const std::string& path, const Type& type, const std::string& semantic, SourceLoc where) {
                     BindOutput(path, type, semantic, where);
                   });
  }

  void BindOutput(const std::string& sPath, const Type& t, const std::string& sSemantic, SourceLoc loc) {
    Binding b;
    if (!OutputBinding(sSemantic, b)) {
      Error(loc, sSemantic + " is not an output semantic of " + StageName() + " programs");
      return;
    }
    // Keyed by the built-in and not by the semantic, so COL0 and COLOR0 on two outputs are caught
    // as one target.
    if (!m_written.insert(b.sExpr).second) {
      Error(loc, "the output " + sSemantic + " is written twice");
      return;
    }
    std::string target = b.sExpr;
    // Held as element 0 until the whole set of colours is known; EmitMain turns it back into
    // gl_FragColor if it is the only one.
    if (target == "gl_FragColor") target = "gl_FragData[0]";
    m_outputs.push_back({target, ToBuiltin(sPath, t, b.type)});
  }

  void EmitMain() {
    // Builds the main function, in this order: uniform copies, initial values, inputs, the call,
    // outputs. It comes after the functions in Run, though its text needs just their names.
    std::string body;
    m_pOut = &body;
    m_depth = 1;
    // The copies of the uniforms that the program writes, then the globals
    // with initial values, in declaration order.
    for (const auto& g : m_unit.globals)
      if (!g->sUniformName.empty()) Line(body, g->loc, "  " + g->sGlslName + " = " + g->sUniformName + ";");
    // Initial values may read a uniform that has a copy, so the copies above must be filled first.
    for (const auto& g : m_unit.globals) {
      if (g->bUniform || !g->init) continue;
      Line(body, g->loc, "  " + g->sGlslName + " = " + E(*g->init) + ";");
    }
    for (const FunctionDecl* f : m_order)
      for (const VarDecl* v : f->staticLocals)
        if (v->init) Line(body, v->loc, "  " + v->sGlslName + " = " + E(*v->init) + ";");
    // All explicit texture coordinates are noted before one is given out; otherwise an unbound
    // parameter could take a number that a later one names.
    for (const auto& p : m_entry->params) {
      if (IsUniformParam(*p)) continue;
      if (p->dir != ParamDir::OUT) NoteTexcoords(p->type, p->sSemantic, m_inputTexcoords);
      if (p->dir != ParamDir::IN) NoteTexcoords(p->type, p->sSemantic, m_outputTexcoords);
    }
    if (!m_entry->returnType.IsVoid()) NoteTexcoords(m_entry->returnType, m_entry->sSemantic, m_outputTexcoords);
    std::vector<std::string> args;
    int iTemp = 0;
    for (const auto& p : m_entry->params) {
      if (IsUniformParam(*p)) continue;
      // Each argument is a temporary, because out and inout need a variable and a built-in can
      // differ from the parameter in type.
      std::string t = "t_" + std::to_string(iTemp++);
      body += "  " + Declarator(p->type, t) + ";\n";
      // Reading or writing a parameter counts as use, and decides whether one that cannot be bound
      // is an error or just left out.
      bool bUsed = p->bRead || p->bWritten;
      if (p->dir != ParamDir::OUT)
        ReadInput(body, t, p->type, p->sSemantic, "the parameter \"" + p->sName + "\"", p->loc, bUsed);
      // Called ahead of the entry's call, but this only records the output; an inout parameter is
      // both read above and recorded here.
      if (p->dir != ParamDir::IN)
        WriteOutput(t, p->type, p->sSemantic, "the parameter \"" + p->sName + "\"", p->loc, bUsed);
      args.push_back(t);
    }
    std::string call = m_entry->sGlslName + "(" + Join(args) + ")";
    if (m_entry->returnType.IsVoid()) {
      body += "  " + call + ";\n";
    } else {
      body += "  " + Declarator(m_entry->returnType, "t_result") + " = " + call + ";\n";
      WriteOutput("t_result", m_entry->returnType, m_entry->sSemantic, "the return value of \"" + m_entry->sName + "\"",
                  m_entry->loc, true);
    }
    if (m_stage == Stage::VERTEX && !m_written.count("gl_Position"))
      Error(m_entry->loc, "the vertex program writes no POSITION");
    // gl_FragColor and gl_FragData cannot both be written: use the array
    // when there are several colours.
    bool bData = false;
    // True when a colour beyond the first is written. With COLOR0 and COLOR1 the targets are
    // gl_FragData[0] and gl_FragData[1]; with COLOR0 alone the target is gl_FragColor.
    for (auto& o : m_outputs) bData |= o.first.compare(0, 11, "gl_FragData") == 0 && o.first != "gl_FragData[0]";
    for (auto& o : m_outputs) {
      std::string target = o.first == "gl_FragData[0]" && !bData ? "gl_FragColor" : o.first;
      body += "  " + target + " = " + o.second + ";\n";
    }
    m_main = "void main() {\n" + body + "}\n";
  }

  const TranslationUnit& m_unit;
  const SemanticInfo& m_info;
  Stage m_stage;
  const FileTable& m_files;
  Diagnostics& m_diags;
  const FunctionDecl* m_entry = nullptr;
  // The state of each function during Reach: 0, 1 while its callees are visited, 2 when done.
  std::unordered_map<const FunctionDecl*, int> m_visit;
  // The reachable functions, callees before callers; functions not in it leave no trace in the
  // shader.
  std::vector<const FunctionDecl*> m_order;
  // Filled while types and expressions are written, so it is complete only after EmitMain.
  std::set<std::string> m_extensions;
  std::set<std::string> m_helperNames;
  // The sections of the shader, in the order in which Run joins them, except that the uniforms
  // also hold the attributes.
  std::string m_structs, m_uniforms, m_globals, m_helpers, m_prototypes, m_functions, m_callHelpers, m_main;
  std::map<std::string, std::string> m_builtHelpers;   // the text of a built function after its name, and its name
  std::map<std::string, std::string> m_arrayWrappers;  // the structs of arrays of arrays, by the inner type's name
  // Where statements go at the moment: the functions' text, the body of a switch or the body of
  // main.
  std::string* m_pOut = nullptr;
  int m_depth = 0;
  int m_iSwitches = 0;
  std::vector<int> m_breakables;    // the loops (-1) and switches (their number) around the statement
  std::set<int> m_switchContinues;  // the switches whose bodies continue an enclosing loop
  std::vector<Parameter> m_params;
  std::vector<SourceLoc> m_samplerLocs;
  std::vector<std::pair<int, std::string>> m_attributes;
  // The output built-ins written so far, by their GLSL expressions.
  std::set<std::string> m_written;
  std::set<int> m_inputTexcoords, m_outputTexcoords;  // named by semantics or taken by unbound varyings
  // Pairs of target and value, kept until the entry has been called.
  std::vector<std::pair<std::string, std::string>> m_outputs;
};

}  // namespace

// Expects a unit that Check has passed. It stores GLSL names in the unit's declarations even
// though the reference is const, so the unit must not be a const object.
bool Emit(const TranslationUnit& unit, const SemanticInfo& info, const std::string& sEntry, Stage stage,
          const FileTable& files, Diagnostics& diags, CompiledProgram& out) {
  Emitter e(unit, info, stage, files, diags);
  return e.Run(sEntry, out);
}

}  // namespace cg
