// Validates one .glb with the Khronos glTF validator. Prints the issue counts and
// messages; exits 0 when the file has no errors and no warnings, 1 otherwise, 2
// when the file cannot be read.
//
// One warning is not counted: NODE_SKINNED_MESH_NON_ROOT, which the validator
// gives for every skinned mesh node that has a parent. The skater's meshes hang
// under the bundle's root node "Model Base" on purpose (the application mirrors
// and places the model there); their skin follows its joints, which hang under
// the same root, so the root's transform reaches the meshes through the joints.
// The studio's tests check that the root itself carries no transform.
const fs = require('fs');
const validator = require('gltf-validator');
const data = new Uint8Array(fs.readFileSync(process.argv[2]));
const options = {maxIssues: 50, ignoredIssues: ['NODE_SKINNED_MESH_NON_ROOT']};
validator.validateBytes(data, options).then((report) => {
  const issues = report.issues;
  console.log(`errors ${issues.numErrors} warnings ${issues.numWarnings} infos ${issues.numInfos}`);
  for (const m of issues.messages) console.log(`${m.severity} ${m.code} ${m.pointer || ''} ${m.message}`);
  process.exit(issues.numErrors === 0 && issues.numWarnings === 0 ? 0 : 1);
}, (error) => {
  console.log(`cannot validate: ${error}`);
  process.exit(2);
});
