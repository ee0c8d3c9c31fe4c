#include "core/demo/demotexts.h"

using namespace Qt::StringLiterals;

namespace {

// Branch colours as Windows colour values (0x00BBGGRR).
constexpr quint32 kGreen = 0x00327D2E; // rgb(46, 125, 50)
constexpr quint32 kRed = 0x002828C6;   // rgb(198, 40, 40)
constexpr quint32 kBlue = 0x00C06515;  // rgb(21, 101, 192)

} // namespace

const QList<DemoInterview> &demoInterviews()
{
    static const QList<DemoInterview> interviews = {
        {u"Interview1_Duval.rtf"_s,
         true,
         {
             u"Interview 1: Renée Duval, founding member"_s,
             u"Mill Street garden · 12 May 2026 · in the garden shed · 41 minutes"_s,
             u"I: How did the garden on Mill Street begin?"_s,
             u"Renée: It began with a car park nobody used. In 2014 a few of us from the tenants' "
             u"association wrote to the city and asked whether we could borrow the land for one "
             u"summer. *One summer!* That was twelve years ago. We had no money, so everybody "
             u"brought what they had: old bathtubs for raised beds, cuttings from their balconies, "
             u"a wheelbarrow that José's father still swears is his."_s,
             u"I: What keeps you coming back?"_s,
             u"Renée: Honestly, the people. I live alone since my husband died, and the garden is "
             u"where I talk to someone every day. You come to water the beans and you stay two "
             u"hours because Mrs Okafor wants to show you her peppers. I have met more neighbours "
             u"here in one year than in thirty years in the building."_s,
             u"Renée: And I was a teacher, so I cannot help it: I show the children how to sow "
             u"carrots, how deep, how far apart. When a nine-year-old comes back in July and pulls "
             u"out a carrot she sowed herself, her face... that is why I do it."_s,
             u"I: Are there difficulties?"_s,
             u"Renée: Of course. The plots are small and the waiting list is long, so people watch "
             u"each other. Who took the bigger plot, who leaves theirs full of weeds. We had a "
             u"terrible quarrel about a compost heap in 2019; two families did not speak for a "
             u"year. Now we have rules, written down, voted at the spring meeting. I do not love "
             u"rules, but they keep the peace."_s,
             u"I: What would you wish for the garden?"_s,
             u"Renée: That the city finally gives us a lease of more than one year. Every winter "
             u"we wonder whether the bulldozers come in spring. It is hard to plant an apple tree "
             u"when you do not know if you will see it grow. *C'est la vie*, they say, but it "
             u"should not be."_s,
         },
         67,
         u"founder"_s,
         u"Old Town"_s,
         12},
        {u"Interview2_Herrera.txt"_s,
         false,
         {
             u"Interview 2: José Herrera, member"_s,
             u"Mill Street garden · 14 May 2026 · at the family's kitchen table · 35 minutes"_s,
             u"I: You joined the garden three years ago. Why?"_s,
             u"José: Money, to be honest. We have two kids and food prices went up and up. A kilo "
             u"of tomatoes at the supermarket costs what a packet of seeds costs, and the seeds "
             u"give you tomatoes all summer. Last year we did not buy lettuce from May to October. "
             u"That is real money for us."_s,
             u"I: Is it only about money?"_s,
             u"José: No, not only. My kids eat vegetables now, which is a miracle. They will not "
             u"touch a supermarket courgette, but a courgette they watered themselves, they want "
             u"it. And it tastes different, fresher: you pick it and twenty minutes later it is in "
             u"the pan. My mother grew jalapeños on the roof in Monterrey; now I grow them here "
             u"and "
             u"she laughs at me on the phone because mine are small."_s,
             u"I: How do you find the time?"_s,
             u"José: Evenings, mostly, and Saturday mornings. It is my quiet time. After a day in "
             u"the warehouse I come here, no phone, just the hose and the birds. My wife says I "
             u"come home a different person."_s,
             u"I: Any problems with other members?"_s,
             u"José: Small things. The rules say every plot must be worked, and some people think "
             u"I am not here enough. At the meeting someone said the plots should go to people who "
             u"are there every day. That hurt. I have two kids and a job; I do what I can. Renée "
             u"defended me. She said a garden is for everybody, not only for the retired."_s,
             u"I: What about the neighbours who are not in the garden?"_s,
             u"José: Some complain about the noise when we have the harvest party. One man calls "
             u"the police every year. I understand, a little. But it is one evening in September, "
             u"with music until ten."_s,
         },
         34,
         u"member"_s,
         u"Riverside"_s,
         3},
        {u"Interview3_Lindqvist.rtf"_s,
         true,
         {
             u"Interview 3: Zoë Lindqvist, member"_s,
             u"Mill Street garden · 20 May 2026 · café of the university library · 38 minutes"_s,
             u"I: You are the youngest member. How did you find the garden?"_s,
             u"Zoë: Through the university's climate group. We were tired of only talking about "
             u"climate change, of signing petitions and going to demonstrations, and we wanted to "
             u"do something with our hands. Growing food a kilometre from where you eat it, "
             u"without plastic and without trucks: it is small, I know, but it is real."_s,
             u"I: What have you learned?"_s,
             u"Zoë: *Everything!* I did not know anything. I thought I would come with my ideas "
             u"about permaculture and teach the old people. It was the other way round. Renée "
             u"taught me how to read the soil, Mr Okafor how to keep slugs off without poison. "
             u"There is so much knowledge here that is not in any book, and nobody writes it down. "
             u"I started a notebook with their tips; maybe one day it will be a little booklet."_s,
             u"I: Do you feel part of the community?"_s,
             u"Zoë: More and more. At first I was \"the student\", a bit naïve, with my phone. Now "
             u"they call me when the water tank is empty. I organised the seed exchange last "
             u"March, and forty people came, also from outside the garden. That was the moment I "
             u"felt I belonged."_s,
             u"I: Is there anything you would change?"_s,
             u"Zoë: The meetings. They are long and always the same five people talk. Decisions "
             u"about plots are made by the committee, and the waiting list is not transparent. I "
             u"asked to see it and nobody could tell me where it was. I think young people would "
             u"join if they could get a plot in less than three years."_s,
             u"I: And the future?"_s,
             u"Zoë: I am worried about the city's plans for the land. There is talk of housing. We "
             u"need housing too, of course; I pay a fortune for my room. But why can the garden "
             u"not be part of the new quarter? Green space is not a luxury when summers get hotter "
             u"every year."_s,
         },
         22,
         u"member"_s,
         u"Brookfield"_s,
         1},
        {u"Interview4_Mueller.txt"_s,
         false,
         {
             u"Interview 4: Bernd Müller, neighbour"_s,
             u"Mill Street · 21 May 2026 · on his balcony across the street · 27 minutes"_s,
             u"I: You live next to the garden but you are not a member. How do you see it?"_s,
             u"Bernd: I have lived in this house for twenty-six years. Before the garden there was "
             u"a car park, quiet at night. Now there is something going on all the time. In summer "
             u"they start at six in the morning with the water pump, and on Fridays they sit there "
             u"with beer until late."_s,
             u"I: Have you spoken to them?"_s,
             u"Bernd: Many times. They are friendly, I will say that, they always say they will be "
             u"quieter. Then the harvest party comes and the music is so loud that my windows "
             u"shake. Last year I called the police. I am not proud of it, but what else can I "
             u"do?"_s,
             u"I: Is there anything you like about the garden?"_s,
             u"Bernd: (laughs) The tomatoes. Mrs Duval brings me a basket every August, I think to "
             u"keep me friendly. It works, a little. And it is nicer to look at than cars, that is "
             u"true. My grandchildren like to watch the bees."_s,
             u"I: Would you ever join?"_s,
             u"Bernd: Me? No. My back is not made for digging. And I do not want to sit in "
             u"meetings and discuss compost. But I would like them to ask the neighbours before "
             u"they plan a party, or put the pump on the other side, away from the houses."_s,
             u"I: What do you think should happen with the land?"_s,
             u"Bernd: The city wants to build flats, I read in the paper. Then I get five floors "
             u"of balconies instead of tomatoes. Between those two, I take the tomatoes. Don't "
             u"tell them I said that."_s,
         },
         58,
         u"neighbour"_s,
         u"Old Town"_s,
         0},
        {u"Interview5_Fournier.rtf"_s,
         true,
         {
             u"Interview 5: Amélie Fournier, city planning office"_s,
             u"City hall, room 214 · 2 June 2026 · 44 minutes"_s,
             u"I: What is the city's view of the garden on Mill Street?"_s,
             u"Amélie: There is not one view. The parks department loves it: it costs us nothing, "
             u"the people look after the land themselves, and it is one of the few places where "
             u"young and old really meet. The housing department sees a plot of land close to the "
             u"tram where we could build sixty flats. Both are right, and that is my problem."_s,
             u"I: Why has the garden only ever had one-year leases?"_s,
             u"Amélie: Because nobody wanted to decide. A one-year lease keeps every option open, "
             u"for the city. For the gardeners it is uncertainty every winter; I understand that "
             u"very well. I have a plot myself, in another garden, for six years now."_s,
             u"I: How do conflicts reach your office?"_s,
             u"Amélie: Mostly through complaints: noise, rats, the compost, parking on the street "
             u"during the harvest party. We get maybe ten a year about Mill Street, and most are "
             u"from the same two or three neighbours. We always ask the garden to sort it out at "
             u"their general meeting first. They are surprisingly good at that, better than we "
             u"are."_s,
             u"I: What solution do you see?"_s,
             u"Amélie: A mixed plan. Build the flats on the northern half, keep the garden on the "
             u"southern half with a lease of ten years, and make the garden part of the new "
             u"quarter's design, with a proper water connection, so no more pump at six in the "
             u"morning. The council will vote on it in the autumn. I am *cautiously* optimistic, "
             u"but I have been optimistic before."_s,
         },
         45,
         u"official"_s,
         u"City hall"_s,
         6},
    };
    return interviews;
}

const QList<DemoCode> &demoCodes()
{
    static const QList<DemoCode> codes = {
        {u"Motives"_s, kGreen},
        {u"Motives/Food"_s, kGreen},
        {u"Motives/Food/Saving money"_s, kGreen},
        {u"Motives/Food/Fresh vegetables"_s, kGreen},
        {u"Motives/Community"_s, kGreen},
        {u"Motives/Community/Meeting neighbours"_s, kGreen},
        {u"Motives/Community/Passing on knowledge"_s, kGreen},
        {u"Motives/Nature"_s, kGreen},
        {u"Motives/Nature/Climate"_s, kGreen},
        {u"Motives/Nature/Quiet time"_s, kGreen},
        {u"Conflicts"_s, kRed},
        {u"Conflicts/Rules and plots"_s, kRed},
        {u"Conflicts/Noise"_s, kRed},
        {u"Conflicts/Land and the city"_s, kRed},
        {u"Organisation"_s, kBlue},
        {u"Organisation/Meetings"_s, kBlue},
        {u"Organisation/Waiting list"_s, kBlue},
        {u"Organisation/Leases"_s, kBlue},
    };
    return codes;
}

const QList<DemoCoding> &demoCodings()
{
    static const QList<DemoCoding> codings = {
        // Renée Duval
        {0,
         u"Motives/Community"_s,
         u"Honestly, the people."_s,
         u"thirty years in the building."_s,
         {}},
        {0,
         u"Motives/Community/Meeting neighbours"_s,
         u"the garden is where I talk"_s,
         u"thirty years in the building."_s,
         {}},
        {0,
         u"Motives/Community/Passing on knowledge"_s,
         u"I show the children"_s,
         u"that is why I do it."_s,
         {}},
        {0, u"Conflicts/Rules and plots"_s, u"The plots are small"_s, u"they keep the peace."_s,
         u"The compost quarrel of 2019 comes up again with the neighbour and at city hall: "
         u"compare how each side tells it."_s},
        {0, u"Organisation/Waiting list"_s, u"the waiting list is long"_s, u"full of weeds."_s, {}},
        {0, u"Organisation/Meetings"_s, u"Now we have rules"_s, u"at the spring meeting."_s, {}},
        {0,
         u"Organisation/Leases"_s,
         u"That the city finally gives us a lease"_s,
         u"see it grow."_s,
         {}},
        {0,
         u"Conflicts/Land and the city"_s,
         u"Every winter we wonder"_s,
         u"it should not be."_s,
         {}},
        // José Herrera
        {1, u"Motives/Food"_s, u"Money, to be honest."_s, u"it is in the pan."_s, {}},
        {1, u"Motives/Food/Saving money"_s, u"Money, to be honest."_s,
         u"That is real money for us."_s,
         u"The only interview where money comes first. Ask the others about costs in the next "
         u"round."_s},
        {1,
         u"Motives/Food/Fresh vegetables"_s,
         u"My kids eat vegetables now"_s,
         u"because mine are small."_s,
         {}},
        {1,
         u"Motives/Nature/Quiet time"_s,
         u"It is my quiet time."_s,
         u"a different person."_s,
         {}},
        {1,
         u"Conflicts/Rules and plots"_s,
         u"The rules say every plot"_s,
         u"not only for the retired."_s,
         {}},
        {1, u"Organisation/Meetings"_s, u"At the meeting someone said"_s, u"That hurt."_s, {}},
        {1,
         u"Conflicts/Noise"_s,
         u"Some complain about the noise"_s,
         u"with music until ten."_s,
         {}},
        // Zoë Lindqvist
        {2,
         u"Motives/Nature/Climate"_s,
         u"We were tired of only talking"_s,
         u"but it is real."_s,
         {}},
        {2,
         u"Motives/Community/Passing on knowledge"_s,
         u"Renée taught me"_s,
         u"a little booklet."_s,
         {}},
        {2, u"Motives/Community"_s, u"More and more."_s, u"I felt I belonged."_s, {}},
        {2,
         u"Motives/Community/Meeting neighbours"_s,
         u"I organised the seed exchange"_s,
         u"from outside the garden."_s,
         {}},
        {2,
         u"Organisation/Meetings"_s,
         u"The meetings."_s,
         u"the waiting list is not transparent."_s,
         {}},
        {2, u"Organisation/Waiting list"_s, u"Decisions about plots"_s, u"less than three years."_s,
         u"Is there a written waiting list at all? Renée speaks of one too; ask the committee."_s},
        {2,
         u"Conflicts/Land and the city"_s,
         u"I am worried about the city's plans"_s,
         u"hotter every year."_s,
         {}},
        {2,
         u"Motives/Nature/Climate"_s,
         u"Green space is not a luxury"_s,
         u"hotter every year."_s,
         {}},
        // Bernd Müller
        {3,
         u"Conflicts/Noise"_s,
         u"Now there is something going on"_s,
         u"with beer until late."_s,
         {}},
        {3, u"Conflicts/Noise"_s, u"Then the harvest party comes"_s, u"what else can I do?"_s, {}},
        {3, u"Motives/Food/Fresh vegetables"_s, u"The tomatoes."_s, u"keep me friendly."_s, {}},
        {3,
         u"Motives/Community/Meeting neighbours"_s,
         u"Mrs Duval brings me a basket"_s,
         u"It works, a little."_s,
         {}},
        {3, u"Motives/Nature"_s, u"And it is nicer to look at"_s, u"watch the bees."_s, {}},
        {3,
         u"Conflicts/Land and the city"_s,
         u"The city wants to build flats"_s,
         u"I said that."_s,
         {}},
        // Amélie Fournier
        {4,
         u"Conflicts/Land and the city"_s,
         u"There is not one view."_s,
         u"that is my problem."_s,
         {}},
        {4,
         u"Motives/Community/Meeting neighbours"_s,
         u"one of the few places"_s,
         u"young and old really meet."_s,
         {}},
        {4,
         u"Organisation/Leases"_s,
         u"Because nobody wanted to decide."_s,
         u"I understand that very well."_s,
         {}},
        {4,
         u"Conflicts/Noise"_s,
         u"Mostly through complaints"_s,
         u"two or three neighbours."_s,
         {}},
        {4,
         u"Organisation/Meetings"_s,
         u"We always ask the garden"_s,
         u"better than we are."_s,
         {}},
        {4, u"Conflicts/Land and the city"_s, u"A mixed plan."_s, u"optimistic before."_s, {}},
        {4, u"Organisation/Leases"_s, u"keep the garden on the southern half"_s,
         u"lease of ten years"_s,
         u"A concrete proposal for the land: follow it up after the council's vote in the "
         u"autumn."_s},
    };
    return codings;
}

const QList<DemoNodeMemo> &demoNodeMemos()
{
    static const QList<DemoNodeMemo> memos = {
        {QString(),
         {u"A sample project: five interviews about a neighbourhood garden on Mill Street, "
          u"three by members, one by a neighbour and one at the city's planning office."_s,
          u"The texts are under \"files\" (Rich Text and plain text); each has a row in the files "
          u"table with the speaker's age, role, district and years with the garden. The codes "
          u"are in three branches, Motives, Conflicts and Organisation; several passages carry "
          u"more than one code, and some codings lie inside others."_s,
          u"Open a text to see its codings, retrieve passages by their codes, or count the "
          u"codings per text. Change whatever you like: the project is yours to try things on."_s}},
        {u"Motives"_s,
         {u"Why people garden. Code the reasons the speakers give themselves, not reasons we "
          u"infer; one passage may carry more than one motive."_s}},
        {u"Conflicts"_s,
         {u"Tension inside the garden (rules, plots) and with those outside it (noise, the city's "
          u"plans). Code where a speaker describes a conflict, also one that was settled."_s}},
        {u"Organisation/Leases"_s,
         {u"The one-year leases come up in almost every interview as the source of uncertainty. "
          u"Compare the gardeners' view with the planning office's."_s}},
    };
    return memos;
}

const QList<DemoVariable> &demoFileVariables()
{
    static const QList<DemoVariable> variables = {
        {u"Age"_s, u"0"_s},
        {u"Role"_s, u"12"_s},
        {u"District"_s, u"16"_s},
        {u"Years"_s, u"0"_s},
    };
    return variables;
}

QString demoValuesNode()
{
    return u"Motives"_s;
}

DemoVariable demoValuesVariable()
{
    return {u"Kind"_s, u"10"_s};
}

QList<std::pair<QString, QString>> demoValuesRows()
{
    return {
        {u"Food"_s, u"material"_s}, {u"Community"_s, u"social"_s}, {u"Nature"_s, u"personal"_s}};
}
