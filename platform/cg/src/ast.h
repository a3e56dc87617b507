// The syntax tree: what the parser builds, the checker annotates with types
// and symbols, and the emitter prints as GLSL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace cg {

// --- types -------------------------------------------------------------------

// half and fixed are computed as float, so the parser gives them this type.
enum class BaseType {
  ERROR,
  VOID,
  BOOL,
  INT,
  FLOAT,
  SAMPLER1D,
  SAMPLER2D,
  SAMPLER3D,
  SAMPLERCUBE,
  SAMPLERRECT,
  SAMPLER,  // the untyped sampler: its lookups decide its kind
  STRUCT
};

struct StructDecl;

// A Cg type: a scalar, vector (iCols components) or matrix (iRows x iCols,
// row-major as Cg has it) of a numeric base type; a sampler; a struct; or an
// array of iArraySize elements of *pElement.
struct Type {
  BaseType base = BaseType::ERROR;
  int iRows = 0;  // > 0 for a matrix
  int iCols = 1;  // components of a scalar or vector, columns of a matrix
  const StructDecl* pStruct = nullptr;
  int iArraySize = 0;
  std::shared_ptr<const Type> pElement;

  static Type Scalar(BaseType b) {
    Type t;
    t.base = b;
    return t;
  }
  static Type Vector(BaseType b, int n) {
    Type t;
    t.base = b;
    t.iCols = n;
    return t;
  }
  static Type Matrix(BaseType b, int rows, int cols) {
    Type t;
    t.base = b;
    t.iRows = rows;
    t.iCols = cols;
    return t;
  }
  static Type Array(const Type& element, int n) {
    Type t;
    t.base = element.base;
    t.iArraySize = n;
    t.pElement = std::make_shared<Type>(element);
    return t;
  }
  static Type Void() { return Scalar(BaseType::VOID); }
  static Type Error() { return Type(); }

  bool IsError() const { return base == BaseType::ERROR; }
  bool IsArray() const { return iArraySize > 0; }
  bool IsStruct() const { return !IsArray() && base == BaseType::STRUCT; }
  bool IsSampler() const { return !IsArray() && base >= BaseType::SAMPLER1D && base <= BaseType::SAMPLER; }
  bool IsNumeric() const {
    return !IsArray() && (base == BaseType::BOOL || base == BaseType::INT || base == BaseType::FLOAT);
  }
  bool IsScalar() const { return IsNumeric() && iRows == 0 && iCols == 1; }
  bool IsVector() const { return IsNumeric() && iRows == 0 && iCols > 1; }
  bool IsMatrix() const { return IsNumeric() && iRows > 0; }
  bool IsVoid() const { return !IsArray() && base == BaseType::VOID; }
  int Components() const { return iRows > 0 ? iRows * iCols : iCols; }
  // Whether any part of the type is a sampler.
  bool HoldsSampler() const;

  bool operator==(const Type& o) const;
  bool operator!=(const Type& o) const { return !(*this == o); }
};

// t with the base type b: the same shape.
inline Type WithBase(const Type& t, BaseType b) {
  Type r = t;
  r.base = b;
  return r;
}

// A matrix of one row or one column, which converts to and from the vector
// of its numbers.
inline bool IsThin(const Type& t) { return t.IsMatrix() && (t.iRows == 1 || t.iCols == 1); }

// The Cg spelling of a type, for diagnostics ("float3", "float4x4", "S[4]").
std::string TypeName(const Type& t);

// --- expressions -------------------------------------------------------------

enum class ExprKind {
  INT_LITERAL,
  FLOAT_LITERAL,
  BOOL_LITERAL,
  NAME,
  MEMBER,  // a struct field, a swizzle or a matrix element selection
  INDEX,
  CALL,       // a user function or an intrinsic
  CONSTRUCT,  // float4(...)
  CAST,       // (float3)x
  UNARY,      // sName: "-", "+", "!", "~", "++", "--" (prefix), "post++", "post--"
  BINARY,
  ASSIGN,  // sName: "=", "+=", ...
  CONDITIONAL,
  COMMA,
  INIT_LIST,  // { a, b, c }
  CONVERT,    // an implicit conversion the checker inserted
};

struct VarDecl;
struct FunctionDecl;
enum class Intrinsic : int;

struct Expr {
  ExprKind kind = ExprKind::INT_LITERAL;
  SourceLoc loc;
  std::string sName;  // name, field, swizzle, function or operator
  std::vector<std::unique_ptr<Expr>> operands;
  Type target;  // CONSTRUCT and CAST: the type written
  int64_t iValue = 0;
  double dValue = 0;
  bool bValue = false;

  // Filled in by the checker.
  Type type;
  bool bLvalue = false;
  VarDecl* pVar = nullptr;            // NAME
  FunctionDecl* pFunction = nullptr;  // CALL of a user function
  Intrinsic intrinsic{};              // CALL of an intrinsic
  bool bIntrinsic = false;
  int iVariant = 0;  // which form of an intrinsic or operator (see the checker)
  bool bChecked = false;
  int iField = -1;                                  // MEMBER of a struct
  std::vector<int> swizzle;                         // MEMBER: components picked from a vector
  std::vector<std::pair<int, int>> matrixElements;  // MEMBER: ._m01 and ._12 selections (row, column)

  // A compilation makes and drops expressions by the thousand: their memory
  // comes from a free list of the thread's, which keeps what earlier
  // expressions gave back for the next ones.
  static void* operator new(size_t n);
  static void operator delete(void* p, size_t n) noexcept;
};

// --- declarations and statements --------------------------------------------

enum class Storage { GLOBAL, PARAMETER, LOCAL };
enum class ParamDir { IN, OUT, INOUT };

struct VarDecl {
  std::string sName;
  Type type;
  SourceLoc loc;
  std::string sSemantic;  // upper case, as written; "" for none
  std::unique_ptr<Expr> init;
  Storage storage = Storage::LOCAL;
  ParamDir dir = ParamDir::IN;
  bool bUniform = false;
  bool bStatic = false;
  bool bConst = false;
  int iTexUnit = -1;                 // TEXUNITn or register(sn)
  int iOrder = 0;                    // declaration order in the program
  std::vector<double> defaultValue;  // a uniform's constant initializer, components in row-major order

  // Filled in by the checker and the emitter.
  std::string sGlslName;
  std::string sUniformName;      // a uniform that the program writes: the uniform its copy sGlslName starts from
  int iSamplerClass = -1;        // samplers: the class of samplers that must agree on shadow lookups
  bool bWritten = false;         // assigned to, or passed as an out or inout argument
  const Expr* pAlias = nullptr;  // a global sampler that the entry sets: the uniform sampler it names
  bool bRead = false;            // named anywhere in an expression
};

struct StructField {
  std::string sName;
  Type type;
  std::string sSemantic;
  SourceLoc loc;
  int iSamplerClass = -1;
  mutable bool bUsed = false;  // selected anywhere in an expression
};

struct StructDecl {
  std::string sName;
  std::vector<StructField> fields;
  SourceLoc loc;
  std::string sGlslName;
};

// SWITCH holds its body's statements in block, among them CASE (expr: the
// label) and DEFAULT labels.
enum class StmtKind {
  BLOCK,
  DECLARATION,
  EXPRESSION,
  IF,
  FOR,
  WHILE,
  DO,
  SWITCH,
  CASE,
  DEFAULT,
  RETURN,
  BREAK,
  CONTINUE,
  DISCARD,
  EMPTY
};

struct Stmt {
  StmtKind kind = StmtKind::EMPTY;
  SourceLoc loc;
  std::vector<std::unique_ptr<Stmt>> block;     // BLOCK
  std::vector<std::unique_ptr<VarDecl>> decls;  // DECLARATION
  std::unique_ptr<Expr> expr;                   // EXPRESSION, RETURN value, IF/WHILE/DO/FOR condition
  std::unique_ptr<Expr> step;                   // FOR
  std::unique_ptr<Stmt> init;                   // FOR
  std::unique_ptr<Stmt> body;                   // IF then, loops
  std::unique_ptr<Stmt> elseBody;               // IF
  int64_t iLabel = 0;                           // CASE: the label's value
};

struct FunctionDecl {
  std::string sName;
  std::string sProfile;  // "fp40 float4 f()": only for that profile; "" for all
  Type returnType;
  std::string sSemantic;  // of the return value
  std::vector<std::unique_ptr<VarDecl>> params;
  std::unique_ptr<Stmt> body;  // null for a prototype
  SourceLoc loc;

  // Filled in by the checker.
  FunctionDecl* pDefinition = nullptr;  // a prototype's definition (itself for one)
  std::vector<FunctionDecl*> callees;
  std::vector<SourceLoc> calleeLocs;
  std::string sGlslName;
  bool bUsesDiscard = false;
  bool bUsesDerivatives = false;
  SourceLoc fragmentOnlyLoc;           // the first fragment-only operation
  std::string sFragmentOnly;           // its name
  std::vector<VarDecl*> staticLocals;  // static locals that are not constant: kept for the whole program
};

// The whole program in declaration order.
struct TranslationUnit {
  std::vector<std::unique_ptr<StructDecl>> structs;
  std::vector<std::unique_ptr<VarDecl>> globals;
  std::vector<std::unique_ptr<FunctionDecl>> functions;
  // Functions that the initial values of globals call.
  std::vector<FunctionDecl*> initCallees;
  // The ARB profiles' OpenGL state structure, declared by the checker.
  std::vector<std::unique_ptr<StructDecl>> builtinStructs;
  std::unique_ptr<VarDecl> glstate;
  // Variables of the compiler's own: the operands of the functions that it
  // builds for compound assignments.
  std::vector<std::unique_ptr<VarDecl>> synthetic;
};

}  // namespace cg
