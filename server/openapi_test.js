// Checks /openapi.json: the document is valid OpenAPI 3.1, every operation
// it lists is exercised, and every answer the service gives here (status,
// body, caching headers) is one the description allows. Run by
// openapi_test.sh with QM_BASE_URL and QM_TOKEN set.
"use strict";
const assert = require("node:assert/strict");
const SwaggerParser = require("@apidevtools/swagger-parser");
const Ajv2020 = require("ajv/dist/2020").default;
const addFormats = require("ajv-formats").default;

const base = process.env.QM_BASE_URL;
const token = process.env.QM_TOKEN;

// The requests, each with the status it must get. Together they reach every
// operation of the description, its errors, the batch and revalidation.
const json = (body) => ({ "Content-Type": "application/json", body: JSON.stringify(body) });
const cases = [
  ["GET", "/v1/correct?q=teh+qiuck+borwn+fox", 200],
  ["POST", "/v1/correct", 200, json({ q: "teh cat", mode: "classic" })],
  ["POST", "/v1/correct", 200, json({ queries: ["teh cat", "fox", "", "qxzqxz"] })],
  ["POST", "/v1/correct", 400, json({ queries: Array(101).fill("teh") })],
  ["POST", "/v1/correct", 400, json({ q: "teh", queries: ["cat"] })],
  ["POST", "/v1/correct", 415, { "Content-Type": "application/x-www-form-urlencoded", body: "q=teh" }],
  ["GET", "/v1/correct?q=teh&lang=latin", 400],
  ["POST", "/v1/correct", 413, json({ q: "a".repeat(70000) })],
  ["GET", "/v1/alternatives?q=teh+cat&max=2", 200],
  ["GET", "/v1/alternatives?q=teh+cat&max=0", 200],
  ["GET", "/v1/alternatives?q=teh+cat&max=5000", 200],
  ["GET", "/v1/alternatives?q=teh+cat&max=abc", 400],
  ["POST", "/v1/alternatives", 200, json({ q: "teh cat", max: -1 })],
  ["POST", "/v1/alternatives", 415, { "Content-Type": "text/plain", body: "teh" }],
  ["GET", "/v1/safe?q=teh+cat", 200],
  ["POST", "/v1/safe", 200, json({ q: "teh cat" })],
  ["GET", "/v1/check?word=fox", 200],
  ["POST", "/v1/check", 200, json({ word: "qiuck" })],
  ["GET", "/v1/check", 400],
  ["GET", "/v1/suggest?word=qiuck&max=2.5", 200],
  ["POST", "/v1/suggest", 200, json({ word: "qiuck" })],
  ["GET", "/v1/languages", 200],
  ["PUT", "/v1/custom/shop", 200,
   { "Content-Type": "application/json", Authorization: "Bearer " + token, body: '["frobnicator"]' }],
  ["PUT", "/v1/custom/shop", 401, { "Content-Type": "application/json", body: "[]" }],
  ["PUT", "/v1/custom/bad%20id", 400,
   { "Content-Type": "application/json", Authorization: "Bearer " + token, body: "[]" }],
  ["GET", "/healthz", 200],
  ["GET", "/readyz", 200],
  ["GET", "/metrics", 200],
  ["GET", "/openapi.json", 200],
];

async function send(method, path, options = {}) {
  const { body, ...headers } = options;
  const r = await fetch(base + path, { method, headers, body });
  const text = await r.text();
  return { status: r.status, headers: r.headers, text };
}

// The operation's answer for a status, its $ref followed.
function documented(doc, path, method, status) {
  const template = path.startsWith("/v1/custom/") ? "/v1/custom/{id}" : path;
  const op = doc.paths[template] && doc.paths[template][method.toLowerCase()];
  assert.ok(op, `${method} ${template} is not described`);
  let answer = op.responses[String(status)];
  assert.ok(answer, `${method} ${template}: status ${status} is not described`);
  if (answer.$ref) answer = answer.$ref.slice(2).split("/").reduce((o, k) => o[k], doc);
  return { template, op, answer };
}

const pointer = (parts) => parts.map((p) => String(p).replace(/~/g, "~0").replace(/\//g, "~1")).join("/");

async function main() {
  const got = await send("GET", "/openapi.json");
  assert.equal(got.status, 200);
  assert.match(got.headers.get("content-type"), /^application\/json/);
  const doc = JSON.parse(got.text);
  // validate() dereferences its argument in place: give it a copy.
  await SwaggerParser.validate(structuredClone(doc));
  assert.equal(doc.openapi.slice(0, 3), "3.1");

  // OpenAPI 3.1 schemas are JSON Schema 2020-12: ajv reads them from the
  // document itself, so the $refs between them resolve as written.
  const ajv = new Ajv2020({ strict: false, allErrors: true, validateSchema: false });
  addFormats(ajv);
  ajv.addSchema(doc, "openapi.json");

  const reached = new Set();
  for (const [method, path, status, options] of cases) {
    const what = `${method} ${path.slice(0, 60)}`;
    const r = await send(method, path, options);
    assert.equal(r.status, status, `${what}: ${r.text.slice(0, 300)}`);
    const { template, answer } = documented(doc, path.split("?")[0], method, status);
    reached.add(method.toLowerCase() + " " + template);
    const type = (r.headers.get("content-type") || "").split(";")[0];
    assert.ok(answer.content && answer.content[type], `${what}: ${type} is not described for ${status}`);
    if (type === "application/json") {
      const responseRef = doc.paths[template][method.toLowerCase()].responses[String(status)].$ref;
      const at = responseRef
        ? responseRef.slice(1) + "/" + pointer(["content", type, "schema"])
        : "/" + pointer(["paths", template, method.toLowerCase(), "responses", status, "content", type, "schema"]);
      const validate = ajv.getSchema("openapi.json#" + at);
      assert.ok(validate, `${what}: no schema at ${at}`);
      const body = JSON.parse(r.text);
      assert.ok(validate(body), `${what}: ${ajv.errorsText(validate.errors)} in ${r.text.slice(0, 300)}`);
    }
    if (method === "GET" && status === 200 && path.startsWith("/v1/")) {
      assert.equal(r.headers.get("cache-control"), "no-cache", what);
      assert.match(r.headers.get("etag") || "", /^"[0-9a-f]{16}"$/, what);
    }
  }
  for (const [path, item] of Object.entries(doc.paths)) {
    for (const method of Object.keys(item)) {
      assert.ok(reached.has(method + " " + path), `${method.toUpperCase()} ${path} is described but not tested`);
    }
  }
  console.log(`OpenAPI test: ${cases.length} answers match the description`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
