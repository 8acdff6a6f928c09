/*
 * Keeps GLSL sources by name and turns them into GL programs on demand. Register stores a source,
 * Find wraps it in one shared Shader per name, and the constructor assigns property ids and
 * texture units without touching GL. Program compiles, links and looks up uniform locations, then
 * returns the cached program while the same context stays current. Sources, found shaders and
 * property names live in function-local statics shared by the whole process.
 */
#include "engine/render/shader.h"

#include <epoxy/gl.h>

#include <map>
#include <unordered_map>

#include "engine/render/gl_context.h"

namespace engine::render {

void RegisterBuiltinShaders();  // builtin_shaders.cpp

namespace {

struct Registry {
  std::map<std::string, ShaderSource, std::less<>> sources;
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> found;
};

Registry& GetRegistry() {
  static Registry registry;
  // The built-ins register on first use; their Register calls come back here.
  static bool builtinsDone = false;
  if (!builtinsDone) {
    // Set before the call: if the flag were still false when Register re-enters here, the calls
    // would recurse without end.
    builtinsDone = true;
    RegisterBuiltinShaders();
  }
  return registry;
}

// The two mirror each other: ids[names[i]] == i. Entries are only ever added, so an id keeps its
// meaning.
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

PropertyNames& Names() {
  static PropertyNames names;
  return names;
}

// The caller owns the returned shader object; on failure it is deleted here, after its log has
// been read.
GLuint Compile(GLenum type, const std::string& source, const std::string& shaderName) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw InvalidOperationException("shader '" + shaderName + "': the " +
                                    (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                    " code does not compile: " + log);
  }
  return s;
}

}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  Registry& r = GetRegistry();
  if (auto it = r.found.find(name); it != r.found.end()) return it->second;
  auto src = r.sources.find(name);
  if (src == r.sources.end()) return nullptr;
  auto shader = std::make_shared<Shader>(src->second);
  r.found.emplace(std::string(name), shader);
  return shader;
}

void Shader::Register(ShaderSource source) {
  Registry& r = GetRegistry();
  // Forgetting the found shader makes the next Find build one from the new source. A caller can
  // replace a built-in this way, since GetRegistry registers those first.
  if (auto it = r.found.find(source.name); it != r.found.end()) r.found.erase(it);
  std::string name = source.name;
  r.sources[name] = std::move(source);
}

std::vector<std::string> Shader::RegisteredNames() {
  std::vector<std::string> out;
  for (auto& [name, _] : GetRegistry().sources) out.push_back(name);
  return out;
}

int Shader::PropertyToID(std::string_view name) {
  auto& n = Names();
  auto key = std::string(name);
  if (auto it = n.ids.find(key); it != n.ids.end()) return it->second;
  // Taken before the push, so it is the new name's index: with three names known, the fourth gets
  // 3. Merely asking for an unknown name adds it.
  int id = static_cast<int>(n.names.size());
  n.names.push_back(key);
  n.ids.emplace(std::move(key), id);
  return id;
}

const std::string& Shader::IDToName(int id) {
  static const std::string none;
  auto& n = Names();
  return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : none;
}

Shader::Shader(ShaderSource source) : Object(source.name), source_(std::move(source)) {
  int unit = 0;
  for (auto& p : source_.properties) {
    propertyIds_.push_back(PropertyToID(p.name));
    // Units count textures only, in declaration order: Texture, Color, Texture gives 0, -1, 1.
    textureUnits_.push_back(p.type == ShaderPropertyType::Texture ? unit++ : -1);
  }
  propertyLocations_.assign(source_.properties.size(), -1);
}

Shader::~Shader() { ReleaseGl(); }

void Shader::ReleaseGl() {
  // Program numbers belong to their context; under another one the same number could be a
  // different program, so it is only forgotten.
  if (program_ && context_ == GlContext::Current()) glDeleteProgram(program_);
  program_ = 0;
  context_ = 0;
}

int Shader::FindPropertyIndex(int propertyId) const {
  for (std::size_t i = 0; i < propertyIds_.size(); ++i) {
    if (propertyIds_[i] == propertyId) return static_cast<int>(i);
  }
  return -1;
}

unsigned Shader::Program() {
  if (program_ && context_ == GlContext::Current()) return program_;
  GlContext::Require("Shader::Program");
  // Stays 0 if the build throws, so the next call tries again.
  program_ = 0;
  GLuint vs = Compile(GL_VERTEX_SHADER, source_.vertex, name());
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, source_.fragment, name());
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute locations take effect at the next link, so they must be bound before glLinkProgram.
  glBindAttribLocation(p, 0, "a_position");
  glBindAttribLocation(p, 1, "a_normal");
  glBindAttribLocation(p, 2, "a_uv");
  glBindAttribLocation(p, 3, "a_color");
  glBindAttribLocation(p, 4, "a_tangent");
  glLinkProgram(p);
  // GL only marks attached shaders for deletion here; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw InvalidOperationException("shader '" + name() + "' does not link: " + log);
  }
  program_ = p;
  context_ = GlContext::Current();
  // A fresh program holds none of the old uniform values. Without this reset the renderer's
  // records would claim that it does.
  cameraStamp = 0;
  heldModel = {};
  heldMvp = {};
  // glUniform1i writes to the program in use. The new program stays bound on return, whereas the
  // cached path above binds nothing.
  glUseProgram(p);
  for (std::size_t i = 0; i < source_.properties.size(); ++i) {
    propertyLocations_[i] = glGetUniformLocation(p, source_.properties[i].name.c_str());
    // The program keeps its sampler units, so they are set just once; a texture the GLSL does not
    // use has location -1 and is skipped.
    if (textureUnits_[i] >= 0 && propertyLocations_[i] >= 0) glUniform1i(propertyLocations_[i], textureUnits_[i]);
  }
  builtins_.model = glGetUniformLocation(p, "u_Model");
  builtins_.view = glGetUniformLocation(p, "u_View");
  builtins_.projection = glGetUniformLocation(p, "u_Projection");
  builtins_.mvp = glGetUniformLocation(p, "u_MVP");
  builtins_.ambientSky = glGetUniformLocation(p, "u_AmbientSky");
  builtins_.ambientEquator = glGetUniformLocation(p, "u_AmbientEquator");
  builtins_.ambientGround = glGetUniformLocation(p, "u_AmbientGround");
  builtins_.lightCount = glGetUniformLocation(p, "u_LightCount");
  builtins_.lightDir = glGetUniformLocation(p, "u_LightDir");
  builtins_.lightColor = glGetUniformLocation(p, "u_LightColor");
  return program_;
}

}  // namespace engine::render
