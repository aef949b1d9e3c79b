// Renders /openapi.json as a page: one section per endpoint and method, with
// its parameters, body and answers. Text is set with textContent only, so the
// description can never inject markup.
"use strict";

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

function resolve(doc, node) {
  let n = node;
  for (let i = 0; n && n.$ref && i < 8; ++i) {
    n = n.$ref.slice(2).split("/").reduce((o, k) => (o ? o[k] : undefined), doc);
  }
  return n || {};
}

// A schema in a line: its type, or the name it refers to.
function schemaText(doc, s) {
  if (!s) return "";
  if (s.$ref) return s.$ref.split("/").pop();
  if (s.oneOf) return s.oneOf.map((x) => schemaText(doc, x)).join(" | ");
  if (s.enum) return s.enum.map((x) => JSON.stringify(x)).join(" | ");
  if ("const" in s) return JSON.stringify(s.const);
  if (s.type === "array") return schemaText(doc, s.items) + "[]";
  if (s.type === "object" && s.properties) {
    const req = new Set(s.required || []);
    return "{ " + Object.entries(s.properties)
      .map(([k, v]) => k + (req.has(k) ? "" : "?") + ": " + schemaText(doc, v)).join(", ") + " }";
  }
  return s.type || "any";
}

function render(doc) {
  document.getElementById("title").textContent = doc.info.title + " · version " + doc.info.version;
  document.getElementById("intro").textContent = doc.info.description || "";
  const root = document.getElementById("endpoints");
  root.textContent = "";
  for (const [path, item] of Object.entries(doc.paths)) {
    for (const [method, op] of Object.entries(item)) {
      const sec = el("section", undefined, "endpoint");
      const h = el("h2");
      h.append(el("span", method.toUpperCase(), "method"), " ", el("code", path));
      sec.append(h, el("p", op.summary || ""));
      if (op.description) sec.append(el("p", op.description, "muted"));
      const params = (op.parameters || []).map((p) => resolve(doc, p));
      if (params.length) {
        const t = el("table");
        t.append(headRow(["parameter", "in", "type", "meaning"]));
        for (const p of params) {
          const s = resolve(doc, p.schema);
          t.append(row([p.name + (p.required ? "" : " (optional)"), p.in, schemaText(doc, p.schema),
                        p.description || s.description || ""]));
        }
        sec.append(t);
      }
      if (op.requestBody) {
        for (const [type, media] of Object.entries(op.requestBody.content)) {
          sec.append(el("p", "Body (" + type + "): " + schemaText(doc, resolve(doc, media.schema))));
        }
      }
      const t = el("table");
      t.append(headRow(["status", "answer"]));
      for (const [status, r] of Object.entries(op.responses)) {
        const res = resolve(doc, r);
        const media = res.content ? Object.values(res.content)[0] : undefined;
        const shape = media ? schemaText(doc, resolve(doc, media.schema)) : "";
        t.append(row([status, res.description + (shape ? " " + shape : "")]));
      }
      sec.append(t);
      root.append(sec);
    }
  }
}

function headRow(cells) {
  const tr = el("tr");
  for (const c of cells) tr.append(el("th", c));
  return tr;
}

function row(cells) {
  const tr = el("tr");
  for (const c of cells) tr.append(el("td", c));
  return tr;
}

fetch("/openapi.json")
  .then((r) => { if (!r.ok) throw new Error("HTTP " + r.status); return r.json(); })
  .then(render)
  .catch((e) => { document.getElementById("endpoints").textContent = "The description could not be read: " + e.message; });
