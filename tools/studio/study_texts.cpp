/*
 * Supplies the wording of the study panels from constant tables and picks a title and a body text
 * for a given jump and phase. Approach, take-off and toe-pick wording differs by jump and sits in
 * one table searched by action; flight and landing wording is shared, so those phases are answered
 * before the search. A combination without wording yields empty strings instead of an error. The
 * tables hold std::string and are filled during static initialisation, so the lookup must not be
 * called from the initialiser of a global in another source file.
 */
#include "tools/studio/study_texts.h"

namespace velmora::studio {

namespace {

// Titles, the same for every jump.
const StudyText kApproachTitle = {"Approach", "Anlauf", "Entrada", "Élan", "Заход"};
// The position in the list selects the language, in step with kStudyLanguages: index 3 is "fr", so
// kTakeOffTitle[3] is "Carre d'appel". A list with fewer than five strings still compiles and
// leaves the last languages empty, so adding a language means extending all the lists here.
const StudyText kTakeOffTitle = {"Take-off edge", "Absprungkante", "Filo de despegue",
                                 "Carre d'appel", "Ребро толчка"};
// Handed out together with a toe-pick text and withheld when the jump has none, so an edge jump
// doesn't get this title above an empty body.
const StudyText kToePickTitle = {"Toe pick", "Zacke", "Puntera", "Piqué", "Зубец"};
// Shared by both flight texts; the number of turns is told in the body, not in the title.
const StudyText kFlightTitle = {"In the air", "Flugphase", "En el aire", "En l'air", "Полёт"};
const StudyText kLandingTitle = {"Landing", "Landung", "Aterrizaje", "Réception", "Приземление"};

// The wording that depends on the jump. Flight and landing have no field here because StudyTextOf
// answers them from the shared constants. An edge jump writes {} for toe_pick, which gives five
// empty strings; the lookup tests the English one alone, so a toe jump needs its English text
// filled in for the other languages to be returned.
struct JumpTexts {
  FigureSkatingAction action;
  StudyText approach;
  StudyText take_off;
  StudyText toe_pick;  // empty for edge jumps
};

// Found by action, so the order of the entries has no effect on the result, and a second entry for
// the same action would never be reached. Long texts are split into adjacent literals that the
// compiler joins: a comma ends one language. A comma lost between two languages merges them, moves
// the later ones up a place and leaves "ru" empty, all without a compile error. Left and right are
// written out for a counterclockwise skater: the toe pick is the right foot for Flip and Lutz and
// the left foot for ToeLoop, opposite to the gliding foot.
const JumpTexts kJumps[] = {
    {FigureSkatingAction::Axel,
     {"Glide forward on the left foot, the knee bent, the arms drawn back. The Axel is the only "
      "jump taken off forward.",
      "Vorwärts auf dem linken Fuß gleiten, das Knie gebeugt, die Arme nach hinten geführt. Der "
      "Axel ist der einzige Sprung mit Vorwärtsabsprung.",
      "Deslizar hacia adelante sobre el pie izquierdo, con la rodilla flexionada y los brazos "
      "atrás. El Axel es el único salto que despega hacia adelante.",
      "Glisser en avant sur le pied gauche, genou fléchi, bras ramenés en arrière. L'Axel est le "
      "seul saut à appel avant.",
      "Скольжение вперёд на левой ноге, колено согнуто, руки отведены назад. Аксель — "
      "единственный прыжок с толчком вперёд."},
     {"Left forward outside edge. The right leg swings forward and up, and the skater springs "
      "from the edge without a toe pick.",
      "Linke Vorwärts-Auswärtskante. Das rechte Bein schwingt nach vorn oben, der Absprung kommt "
      "aus der Kante, ohne Zacke.",
      "Filo exterior adelante del pie izquierdo. La pierna derecha sube hacia adelante y el "
      "patinador salta desde el filo, sin puntera.",
      "Carre avant extérieure du pied gauche. La jambe droite monte vers l'avant et le patineur "
      "saute depuis la carre, sans piqué.",
      "Левая нога, ребро вперёд-наружу. Правая нога махом идёт вперёд-вверх, толчок с ребра, без "
      "зубца."},
     {}},
    {FigureSkatingAction::Flip,
     {"Glide backward on the left foot along the curve. The right leg reaches back for the pick.",
      "Rückwärts auf dem linken Fuß den Bogen entlang gleiten. Das rechte Bein greift nach hinten "
      "zum Einstechen.",
      "Deslizar hacia atrás sobre el pie izquierdo siguiendo la curva. La pierna derecha se "
      "estira atrás para picar.",
      "Glisser en arrière sur le pied gauche le long de la courbe. La jambe droite va chercher le "
      "piqué derrière.",
      "Скольжение назад на левой ноге по дуге. Правая нога тянется назад для упора зубцом."},
     {"Left back inside edge, held until the pick. A flat or outside edge here is an unclear "
      "edge.",
      "Linke Rückwärts-Einwärtskante, bis zum Einstechen gehalten. Eine flache oder auswärts "
      "gekippte Kante ist hier unklar.",
      "Filo interior atrás del pie izquierdo, mantenido hasta picar. Un filo plano o exterior es "
      "aquí un filo dudoso.",
      "Carre arrière intérieure du pied gauche, tenue jusqu'au piqué. Une lame à plat ou sur "
      "l'extérieur rend la carre douteuse.",
      "Левая нога, ребро назад-внутрь, до самого упора зубцом. Плоское или наружное ребро здесь — "
      "нечёткое ребро."},
     {"The right toe pick plants behind the skater. The body vaults over it and turns to the "
      "left.",
      "Die rechte Zacke sticht hinter dem Läufer ein. Der Körper springt darüber ab und dreht "
      "nach links.",
      "La puntera derecha se clava detrás del patinador. El cuerpo salta sobre ella y gira a la "
      "izquierda.",
      "La pointe droite se plante derrière le patineur. Le corps bascule par-dessus et tourne "
      "vers la gauche.",
      "Зубец правого конька упирается в лёд позади. Тело перелетает через упор и вращается "
      "влево."}},
    {FigureSkatingAction::Loop,
     {"Glide backward on the right foot, the left leg crossed in front. The curve turns to the "
      "left, with the rotation.",
      "Rückwärts auf dem rechten Fuß gleiten, das linke Bein vorn gekreuzt. Der Bogen dreht nach "
      "links, mit der Drehung.",
      "Deslizar hacia atrás sobre el pie derecho, con la pierna izquierda cruzada delante. La "
      "curva gira a la izquierda, como el salto.",
      "Glisser en arrière sur le pied droit, la jambe gauche croisée devant. La courbe tourne à "
      "gauche, dans le sens de la rotation.",
      "Скольжение назад на правой ноге, левая скрещена впереди. Дуга идёт влево, по вращению."},
     {"Right back outside edge, the foot the jump lands on. The spring comes from the edge, "
      "without a toe pick.",
      "Rechte Rückwärts-Auswärtskante, derselbe Fuß wie bei der Landung. Der Absprung kommt aus "
      "der Kante, ohne Zacke.",
      "Filo exterior atrás del pie derecho, el mismo pie del aterrizaje. El impulso sale del "
      "filo, sin puntera.",
      "Carre arrière extérieure du pied droit, le pied de réception. L'impulsion vient de la "
      "carre, sans piqué.",
      "Правая нога, ребро назад-наружу — та же нога, что при приземлении. Толчок с ребра, без "
      "зубца."},
     {}},
    {FigureSkatingAction::Lutz,
     {"A long glide backward on the left foot. The curve turns to the right, against the "
      "rotation of the jump.",
      "Langes Rückwärtsgleiten auf dem linken Fuß. Der Bogen dreht nach rechts, gegen die "
      "Drehrichtung des Sprungs.",
      "Un largo deslizamiento hacia atrás sobre el pie izquierdo. La curva gira a la derecha, "
      "contra el giro del salto.",
      "Une longue glisse en arrière sur le pied gauche. La courbe tourne à droite, contre la "
      "rotation du saut.",
      "Длинное скольжение назад на левой ноге. Дуга идёт вправо, против вращения прыжка."},
     {"Left back outside edge, held until the pick. Rolling onto the inside edge before the pick "
      "is a wrong edge.",
      "Linke Rückwärts-Auswärtskante, bis zum Einstechen gehalten. Ein Kippen auf die "
      "Einwärtskante vorher ist eine falsche Kante.",
      "Filo exterior atrás del pie izquierdo, mantenido hasta picar. Pasar al filo interior antes "
      "de picar es un filo incorrecto.",
      "Carre arrière extérieure du pied gauche, tenue jusqu'au piqué. Basculer sur la carre "
      "intérieure avant est une mauvaise carre.",
      "Левая нога, ребро назад-наружу, до самого упора зубцом. Переход на внутреннее ребро — "
      "неправильное ребро."},
     {"The right toe pick plants behind the skater. The body vaults over it and turns to the "
      "left, against the curve.",
      "Die rechte Zacke sticht hinter dem Läufer ein. Der Körper springt darüber ab und dreht "
      "nach links, gegen den Bogen.",
      "La puntera derecha se clava detrás del patinador. El cuerpo salta sobre ella y gira a la "
      "izquierda, contra la curva.",
      "La pointe droite se plante derrière le patineur. Le corps bascule par-dessus et tourne "
      "vers la gauche, contre la courbe.",
      "Зубец правого конька упирается в лёд позади. Тело перелетает через упор и вращается "
      "влево, против дуги."}},
    {FigureSkatingAction::Salchow,
     {"Glide backward on the left foot, the right leg stretched behind. The curve turns to the "
      "left, with the rotation.",
      "Rückwärts auf dem linken Fuß gleiten, das rechte Bein nach hinten gestreckt. Der Bogen "
      "dreht nach links, mit der Drehung.",
      "Deslizar hacia atrás sobre el pie izquierdo, con la pierna derecha estirada detrás. La "
      "curva gira a la izquierda, como el salto.",
      "Glisser en arrière sur le pied gauche, la jambe droite tendue derrière. La courbe tourne à "
      "gauche, dans le sens de la rotation.",
      "Скольжение назад на левой ноге, правая вытянута назад. Дуга идёт влево, по вращению."},
     {"Left back inside edge. The right leg swings forward and around; the spring comes from the "
      "edge, without a toe pick.",
      "Linke Rückwärts-Einwärtskante. Das rechte Bein schwingt nach vorn herum; der Absprung "
      "kommt aus der Kante, ohne Zacke.",
      "Filo interior atrás del pie izquierdo. La pierna derecha pasa hacia adelante en círculo; "
      "el impulso sale del filo, sin puntera.",
      "Carre arrière intérieure du pied gauche. La jambe droite passe en avant en cercle ; "
      "l'impulsion vient de la carre, sans piqué.",
      "Левая нога, ребро назад-внутрь. Правая нога махом идёт вперёд по дуге; толчок с ребра, без "
      "зубца."},
     {}},
    {FigureSkatingAction::ToeLoop,
     {"Glide backward on the right foot, the left leg stretched behind for the pick.",
      "Rückwärts auf dem rechten Fuß gleiten, das linke Bein zum Einstechen nach hinten "
      "gestreckt.",
      "Deslizar hacia atrás sobre el pie derecho, con la pierna izquierda estirada detrás para "
      "picar.",
      "Glisser en arrière sur le pied droit, la jambe gauche tendue derrière pour le piqué.",
      "Скольжение назад на правой ноге, левая вытянута назад для упора зубцом."},
     {"Right back outside edge, the foot the jump lands on. Keep the edge until the pick plants.",
      "Rechte Rückwärts-Auswärtskante, derselbe Fuß wie bei der Landung. Die Kante halten, bis "
      "die Zacke einsticht.",
      "Filo exterior atrás del pie derecho, el mismo pie del aterrizaje. Mantener el filo hasta "
      "picar.",
      "Carre arrière extérieure du pied droit, le pied de réception. Tenir la carre jusqu'au "
      "piqué.",
      "Правая нога, ребро назад-наружу — та же нога, что при приземлении. Держать ребро до упора "
      "зубцом."},
     {"The left toe pick plants behind the skater. The body vaults over it and turns to the "
      "left.",
      "Die linke Zacke sticht hinter dem Läufer ein. Der Körper springt darüber ab und dreht nach "
      "links.",
      "La puntera izquierda se clava detrás del patinador. El cuerpo salta sobre ella y gira a la "
      "izquierda.",
      "La pointe gauche se plante derrière le patineur. Le corps bascule par-dessus et tourne "
      "vers la gauche.",
      "Зубец левого конька упирается в лёд позади. Тело перелетает через упор и вращается "
      "влево."}},
};

// A single Axel turns one and a half times, every other single jump once.
const StudyText kFlightOneTurn = {
    "Arms and free leg pulled in tight: one turn counterclockwise, to the left.",
    "Arme und Spielbein eng herangezogen: eine Umdrehung gegen den Uhrzeigersinn, nach links.",
    "Brazos y pierna libre recogidos: una vuelta en sentido antihorario, hacia la izquierda.",
    "Bras et jambe libre serrés : un tour dans le sens antihoraire, vers la gauche.",
    "Руки и свободная нога плотно прижаты: один оборот против часовой стрелки, влево."};
// The Axel leaves the ice forward and lands backward like the others, which adds half a turn: 360
// + 180 = 540 degrees for the single jump. Both flight texts state the turns of single jumps, so a
// double would need wording of its own.
const StudyText kFlightOneAndAHalfTurns = {
    "Arms and free leg pulled in tight: one and a half turns counterclockwise, to the left.",
    "Arme und Spielbein eng herangezogen: anderthalb Umdrehungen gegen den Uhrzeigersinn, nach "
    "links.",
    "Brazos y pierna libre recogidos: una vuelta y media en sentido antihorario, hacia la "
    "izquierda.",
    "Bras et jambe libre serrés : un tour et demi dans le sens antihoraire, vers la gauche.",
    "Руки и свободная нога плотно прижаты: полтора оборота против часовой стрелки, влево."};
// One text serves all six jumps because they share the landing on the right back outside edge. The
// take-off texts of Loop and ToeLoop refer to that same foot, so a change here has to stay in
// agreement with them.
const StudyText kLandingText = {
    "On the right back outside edge, the knee soft. The left leg stretches back and the arms open "
    "to stop the rotation.",
    "Auf der rechten Rückwärts-Auswärtskante, das Knie federnd. Das linke Bein streckt nach "
    "hinten, die Arme öffnen und bremsen die Drehung.",
    "Sobre el filo exterior atrás del pie derecho, con la rodilla flexible. La pierna izquierda "
    "se estira atrás y los brazos se abren para frenar el giro.",
    "Sur la carre arrière extérieure du pied droit, genou souple. La jambe gauche s'étend "
    "derrière et les bras s'ouvrent pour arrêter la rotation.",
    "На правой ноге, ребро назад-наружу, колено мягкое. Левая нога вытянута назад, руки "
    "раскрыты и останавливают вращение."};

}  // namespace

// Works in two steps: the phases with shared wording return from the first switch, the rest go
// through kJumps. For Lutz and Toe_pick the first switch falls to its default, the loop passes
// Axel, Flip and Loop, and the fourth entry supplies the text under kToePickTitle. For Axel and
// Toe_pick the result is empty in both title and text. The strings are copied into the result, so
// the caller may change or keep them without touching the tables.
StudyPanelText StudyTextOf(FigureSkatingAction action, StudyPhase phase) {
  switch (phase) {
    // Doesn't consult kJumps, so an action without an entry there still gets a flight text, the
    // one for a single turn.
    case StudyPhase::Flight:
      // The braces fill title first and text second. Both have the same type, so swapping them
      // would compile and show the body as the heading.
      return {kFlightTitle,
              action == FigureSkatingAction::Axel ? kFlightOneAndAHalfTurns : kFlightOneTurn};
    case StudyPhase::Landing:
      return {kLandingTitle, kLandingText};
    // Approach, Take_off_edge and Toe_pick pass on to the table search. A phase added to
    // StudyPhase would also end up here, then in the inner default, and come back empty; with both
    // defaults present, the compiler's usual warning about an unhandled enumerator stays silent.
    default:
      break;
  }
  for (const JumpTexts& jump : kJumps) {
    if (jump.action != action) continue;
    // The break in the default leaves this switch, not the loop. The search then runs on through
    // the remaining entries, which have other actions, and ends at the empty result below.
    switch (phase) {
      case StudyPhase::Approach:
        return {kApproachTitle, jump.approach};
      case StudyPhase::Take_off_edge:
        return {kTakeOffTitle, jump.take_off};
      case StudyPhase::Toe_pick:
        // Returning before the title is attached keeps title and text empty together, so a caller
        // can tell from either one that the jump has no toe-pick phase.
        if (jump.toe_pick[0].empty()) return {};
        return {kToePickTitle, jump.toe_pick};
      default:
        break;
    }
  }
  // Reached when the action has no entry in kJumps or the phase has no case above. The result
  // holds empty strings in all the languages, not a null or an error, so the caller has to check
  // for emptiness itself.
  return {};
}

}  // namespace velmora::studio
